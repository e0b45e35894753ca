#include <gtest/gtest.h>

#include <new>

#include "mesh/shared_heap.h"

namespace lintavor {
namespace {

TEST(SharedHeap, KthRequestFailsOnceThenTheHeapWorksAgain) {
  SharedHeapFailAt(3);
  void* a = SharedAlloc(16);
  a = SharedResize(a, 32);
  EXPECT_THROW(SharedAlloc(8), std::bad_alloc);
  void* b = SharedAlloc(8);
  SharedRelease(a);
  SharedRelease(b);
}

TEST(SharedHeap, FailedResizeKeepsTheBlock) {
  auto* a = static_cast<unsigned char*>(SharedAlloc(4));
  a[0] = 42;
  SharedHeapFailAt(1);
  EXPECT_THROW(SharedResize(a, 1 << 20), std::bad_alloc);
  EXPECT_EQ(a[0], 42);
  SharedRelease(a);
  SharedRelease(nullptr);
}

TEST(SharedHeap, CountsRequests) {
  const long before = SharedHeapRequests();
  SharedRelease(SharedAlloc(1));
  EXPECT_EQ(SharedHeapRequests(), before + 1);
}

}  // namespace
}  // namespace lintavor
