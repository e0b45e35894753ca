// The shared heap's own code over a backend that fails: a failure is std::bad_alloc, and a
// failed resize leaves the block as it was.
#include <gtest/gtest.h>

#include <new>

#include "mesh/shared_heap.h"
#include "tests/support/tracked_heap.h"

namespace lintavor {
namespace {

using testing::LiveBlocks;
using testing::SharedHeapFailAt;
using testing::SharedHeapRequests;

TEST(SharedHeap, AFailedRequestThrowsAndTheHeapWorksAgain) {
  SharedHeapFailAt(3);
  void* a = SharedAlloc(16);
  a = SharedResize(a, 32);
  const auto live = LiveBlocks();
  EXPECT_THROW(SharedAlloc(8), std::bad_alloc);
  EXPECT_EQ(LiveBlocks(), live);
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
  EXPECT_EQ(LiveBlocks().count(a), 1u);
  SharedRelease(a);
  SharedRelease(nullptr);
}

TEST(SharedHeap, AZeroSizeIsAMinimalBlockAndEachCallOneRequest) {
  const long before = SharedHeapRequests();
  void* block = SharedAlloc(0);
  EXPECT_NE(block, nullptr);
  block = SharedResize(block, 0);
  EXPECT_NE(block, nullptr);
  SharedRelease(block);
  EXPECT_EQ(SharedHeapRequests(), before + 2);
}

}  // namespace
}  // namespace lintavor
