// The shared heap's platform backend, replaced for in-process tests by one that keeps
// account of the blocks in use. Linking tracked_heap.cpp into a test binary takes the
// place of the C library backend of lintavor_mesh.
#pragma once

#include <set>

namespace lintavor::testing {

// The shared heap's blocks in use right now.
std::set<const void*> LiveBlocks();

// Releases and resizes of blocks that were not in use: a double release, or the release
// of memory that never came from the shared heap. Such calls are counted, not carried out.
long BadReleases();

}  // namespace lintavor::testing
