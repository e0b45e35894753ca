/*
 * Passes requests straight to malloc, realloc and free, and notes the greatest size asked for in
 * one variable shared with the testing functions.
 */
#include "tests/engine/largest_request_heap.h"

#include <algorithm>
#include <cstdlib>

#include "mesh/shared_heap_backend.h"

namespace lintavor {
namespace {

std::size_t largest = 0;

}  // namespace

namespace heap_backend {

void* Allocate(std::size_t n) {
  // Noted before the call, so a request that malloc refuses counts too.
  largest = std::max(largest, n);
  return std::malloc(n);
}

void* Resize(void* block, std::size_t n) {
  largest = std::max(largest, n);
  return std::realloc(block, n);
}

void Release(void* block) { std::free(block); }

void BeginRun() {}
void EndRun() {}
void ReleaseKept() {}

}  // namespace heap_backend

namespace testing {

std::size_t LargestHeapRequest() { return largest; }
void ResetLargestHeapRequest() { largest = 0; }

}  // namespace testing
}  // namespace lintavor
