// The shared heap's platform backend for tests: the C library's heap, keeping account of
// the blocks in use and failing a chosen request. Linked into a test binary as an object
// (lintavor_tracked_heap), it takes the place of lintavor_mesh's platform backend, so
// the library that ships carries none of this.
#pragma once

#include <set>

namespace lintavor::testing {

// The shared heap's blocks in use right now.
std::set<const void*> LiveBlocks();

// Releases and resizes of blocks that were not in use: a double release, or the release
// of memory that never came from the shared heap. Such calls are counted, not carried out.
long BadReleases();

// The k-th allocation or resize from now on (k >= 1) fails as if the heap were exhausted;
// k = 0 turns failure off.
void SharedHeapFailAt(long k);

// Number of allocations and resizes asked of the heap so far.
long SharedHeapRequests();

}  // namespace lintavor::testing
