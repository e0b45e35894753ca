// The allocator of the library's calls: the pair lintavor_set_allocator sets, and the one a
// call on this thread takes its memory from while it runs.
#pragma once

#include <cstddef>

namespace lintavor::api {

// Null functions stand for the C library's malloc and free.
struct TAllocator {
  void* (*Allocate)(std::size_t) = nullptr;
  void (*Deallocate)(void*) = nullptr;
};

// Sets the pair that calls starting from now take; a pair with a null function is the
// default one.
void SetAllocator(TAllocator allocator);

// While it lives, every block the engine takes on this thread comes from the pair that was
// set when it was made; the thread's earlier pair comes back when it ends.
class TCallHeap {
 public:
  TCallHeap();
  ~TCallHeap();
  TCallHeap(const TCallHeap&) = delete;
  TCallHeap& operator=(const TCallHeap&) = delete;

 private:
  TAllocator previous_;
};

// The pair of the call running on this thread.
const TAllocator& CallAllocator();

}  // namespace lintavor::api
