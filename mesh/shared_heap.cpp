/*
 * Turns the backend's null-on-failure results into std::bad_alloc and ties a run's begin and end
 * to an object's lifetime.
 */
#include "mesh/shared_heap.h"

#include <new>

#include "mesh/shared_heap_backend.h"

namespace lintavor {

void* SharedAlloc(std::size_t n) {
  void* p = heap_backend::Allocate(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* SharedResize(void* block, std::size_t n) {
  // A size of 0 becomes 1, since realloc with 0 may free the block and return null.
  void* p = heap_backend::Resize(block, n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void SharedRelease(void* block) {
  if (block != nullptr) heap_backend::Release(block);
}

TSharedHeapRun::TSharedHeapRun() { heap_backend::BeginRun(); }

TSharedHeapRun::~TSharedHeapRun() { heap_backend::EndRun(); }

void ReleaseKeptBlocks() { heap_backend::ReleaseKept(); }

}  // namespace lintavor
