// The C library's strips grown for a vertex cache, as orvu's strips of a mesh: the output of
// --method cache and the sixth entrant of --method best --best-by acmr.
#pragma once

#include <cstdint>
#include <string>

#include "host/mesh.h"

namespace orvu {

// The trial and best id of the cache strips beside the module's methods 0 .. 4.
constexpr std::int32_t kCacheStripsId = 5;

// "cache" for kCacheStripsId, the method's name otherwise.
std::string OutputName(std::int32_t id);

// input with new strips grown for a FIFO cache of cache_size entries (3 .. 256), any strips
// it had replaced: the restart form of the C library's cache strips cut apart, each strip a
// colour drawn from a fixed seed. Degenerate triangles are left out, as the module leaves them.
Mesh MakeCacheStripMesh(const Mesh& input, unsigned cache_size);

}  // namespace orvu
