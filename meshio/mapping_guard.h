// A mapped file whose pages vanish while they are read (another process truncates the
// file) would end the process with SIGBUS. While a mapping is watched, a fault in it maps
// zero pages over the rest of it instead and marks it changed: the reader goes on over
// zeros and its caller, seeing the mark, reports that the file changed.
#pragma once

#include <cstddef>

namespace meshio {

// Watches [begin, begin + size), a mapping of whole pages from begin. Returns its slot, or
// -1 when too many mappings are watched at once (that one then stays unguarded).
int WatchMapping(const void* begin, std::size_t size);
// Whether a fault in the mapping of slot was met since it was watched.
bool MappingChanged(int slot);
// Stops watching; before the mapping is unmapped.
void UnwatchMapping(int slot);

}  // namespace meshio
