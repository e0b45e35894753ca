// On Linux the shared heap is the C library's: the host can resize and release with
// realloc and free what the module hands it, also the blocks that one run kept for the
// next and the strip lists cut by moving.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "mesh/shared_heap.h"

namespace lintavor {
namespace {

constexpr std::size_t kStep = 80 << 10;  // a strip list's first size on 2 M triangles

// A run's large blocks are kept for the next run, which takes a block of the same size
// again; anything kept that the next run does not take goes back at its end.
TEST(LibcHeap, ALargeBlockOfOneRunIsTakenAgainByTheNext) {
  constexpr std::size_t kBytes = std::size_t{24} << 20;
  void* first = nullptr;
  {
    const TSharedHeapRun run;
    first = SharedAlloc(kBytes);
    std::memset(first, 1, 4096);
    SharedRelease(first);
  }
  void* again = nullptr;
  {
    const TSharedHeapRun run;
    again = SharedAlloc(kBytes - 4096);
    EXPECT_EQ(again, first);
    EXPECT_GE(malloc_usable_size(again), kBytes - 4096);
    // A smaller request than an eighth below takes a block of its own.
    void* other = SharedAlloc(kBytes / 2);
    EXPECT_NE(other, again);
    SharedRelease(other);
  }
  auto* grown = static_cast<unsigned char*>(std::realloc(again, 2 * kBytes));
  ASSERT_NE(grown, nullptr);
  grown[2 * kBytes - 1] = 1;
  std::free(grown);
  ReleaseKeptBlocks();
}

// Inside a run a strip list cut to a few entries moves into a block of their size, which
// the host can free, and the next list of the step size takes the block it left.
TEST(LibcHeap, ACutListMovesAndTheNextListTakesItsBlock) {
  std::vector<void*> lists;
  {
    const TSharedHeapRun run;
    void* previous = nullptr;
    for (int s = 0; s < 4; ++s) {
      auto* list = static_cast<int*>(SharedAlloc(kStep));
      if (previous != nullptr) {
        EXPECT_EQ(list, previous) << "strip " << s;
      }
      for (int i = 0; i < 10; ++i) list[i] = s * 10 + i;
      auto* cut = static_cast<int*>(SharedResize(list, 10 * sizeof(int)));
      EXPECT_NE(cut, list);
      for (int i = 0; i < 10; ++i) EXPECT_EQ(cut[i], s * 10 + i);
      lists.push_back(cut);
      previous = list;
    }
    // A cut that keeps most of its block is the C library's, and the next list is never
    // the block the cut gave (the C library may hand out again what its cut released).
    auto* long_list = static_cast<unsigned char*>(SharedAlloc(kStep));
    EXPECT_EQ(long_list, previous);
    long_list[kStep / 2] = 9;
    auto* cut = static_cast<unsigned char*>(SharedResize(long_list, kStep / 2 + 16));
    EXPECT_EQ(cut[kStep / 2], 9);
    lists.push_back(cut);
    void* next = SharedAlloc(kStep);
    EXPECT_NE(next, cut);
    lists.push_back(next);
  }
  for (void* list : lists) {
    auto* grown = static_cast<unsigned char*>(std::realloc(list, 4096));
    ASSERT_NE(grown, nullptr);
    std::free(grown);
  }
}

// Outside a run a cut is the C library's own, and the next list is a block of its own.
TEST(LibcHeap, OutsideARunACutIsTheCLibrarys) {
  auto* list = static_cast<int*>(SharedAlloc(kStep));
  list[3] = 7;
  auto* cut = static_cast<int*>(SharedResize(list, 16));
  EXPECT_EQ(cut[3], 7);
  void* next = SharedAlloc(kStep);
  EXPECT_NE(next, cut);
  std::free(next);
  std::free(cut);
}

}  // namespace
}  // namespace lintavor
