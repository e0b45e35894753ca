#include "api/allocator.h"

#include <mutex>

#include "lintavor/lintavor.h"

namespace lintavor::api {
namespace {

// The pair is two pointers, set and read together under the lock, so that no call ever
// takes one function of a pair and the other of the next.
std::mutex allocator_lock;
TAllocator allocator;

thread_local TAllocator call_allocator;

TAllocator CurrentAllocator() {
  std::lock_guard<std::mutex> hold(allocator_lock);
  return allocator;
}

}  // namespace

void SetAllocator(TAllocator pair) {
  if (pair.Allocate == nullptr || pair.Deallocate == nullptr) pair = TAllocator{};
  std::lock_guard<std::mutex> hold(allocator_lock);
  allocator = pair;
}

TCallHeap::TCallHeap() : previous_(call_allocator) { call_allocator = CurrentAllocator(); }

TCallHeap::~TCallHeap() { call_allocator = previous_; }

const TAllocator& CallAllocator() { return call_allocator; }

}  // namespace lintavor::api

extern "C" void lintavor_set_allocator(void* (*allocate)(size_t), void (*deallocate)(void*)) {
  lintavor::api::SetAllocator({allocate, deallocate});
}
