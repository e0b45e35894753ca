#include "mesh/shared_heap.h"

#include <new>

#include "mesh/shared_heap_backend.h"

namespace lintavor {
namespace {

// One thread at a time calls into the module, so plain counters suffice.
long requests = 0;
long fail_at = 0;

bool InjectedFailure() {
  ++requests;
  if (fail_at > 0 && --fail_at == 0) return true;
  return false;
}

}  // namespace

void* SharedAlloc(std::size_t n) {
  void* p = InjectedFailure() ? nullptr : heap_backend::Allocate(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* SharedResize(void* block, std::size_t n) {
  void* p = InjectedFailure() ? nullptr : heap_backend::Resize(block, n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void SharedRelease(void* block) {
  if (block != nullptr) heap_backend::Release(block);
}

void SharedHeapFailAt(long k) { fail_at = k < 0 ? 0 : k; }

long SharedHeapRequests() { return requests; }

}  // namespace lintavor
