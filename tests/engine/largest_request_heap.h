// The shared heap's platform backend for the large-count tests: the C library's heap,
// keeping the largest single request (allocation or resize) made since it was reset.
// Linking largest_request_heap.cpp into a test binary takes the place of the C library
// backend of lintavor_mesh.
#pragma once

#include <cstddef>

namespace lintavor::testing {

std::size_t LargestHeapRequest();
void ResetLargestHeapRequest();

}  // namespace lintavor::testing
