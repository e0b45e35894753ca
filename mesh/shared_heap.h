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

// One run of the module, from construction to destruction. Where the platform's heap gives
// every large block fresh pages of its own (Windows' process heap, the C library's on
// Linux), the large blocks that a run releases, and those released after it (its output's
// arrays), are kept for the next run, which takes them again for requests they fit
// closely; at the end of a run, the blocks kept from before it that it did not take go
// back. On Linux a run also keeps the block a short strip list's cut leaves, for the next
// strip (mesh/spare_block.h), and its end releases it. A program that marks no runs keeps
// nothing.
class TSharedHeapRun {
 public:
  TSharedHeapRun();
  ~TSharedHeapRun();
  TSharedHeapRun(const TSharedHeapRun&) = delete;
  TSharedHeapRun& operator=(const TSharedHeapRun&) = delete;
};

// Hands every kept block back: the library's unloading does, after the engine has released
// its tables.
void ReleaseKeptBlocks();

}  // namespace lintavor
