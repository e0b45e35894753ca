// The heap that the module shares with its host: every block that crosses the library
// boundary comes from here, so that either side can resize or release it.
#pragma once

#include <cstddef>

namespace lintavor {

// Allocates n bytes (n may be 0: a minimal block). Throws std::bad_alloc on failure.
void* SharedAlloc(std::size_t n);

// Resizes a block from SharedAlloc to n bytes; the block may move. On failure throws
// std::bad_alloc and leaves the block as it was.
void* SharedResize(void* block, std::size_t n);

// Releases a block from SharedAlloc or SharedResize; null is ignored.
void SharedRelease(void* block);

}  // namespace lintavor
