// Without the VCL's memory manager in the process, the shared heap is the process heap:
// the host can resize and release with HeapReAlloc and HeapFree what the module hands it,
// and the module can release what the host allocated there.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "mesh/shared_heap.h"

namespace lintavor {
namespace {

TEST(ProcessHeap, ModuleBlocksAreTheHostsToResizeAndRelease) {
  ASSERT_EQ(GetModuleHandleA("borlndmm.dll"), nullptr);
  auto* block = static_cast<unsigned char*>(SharedAlloc(40));
  ASSERT_TRUE(HeapValidate(GetProcessHeap(), 0, block));
  EXPECT_GE(HeapSize(GetProcessHeap(), 0, block), 40u);
  std::memset(block, 0x5A, 40);
  block = static_cast<unsigned char*>(SharedResize(block, 4000));
  EXPECT_EQ(block[39], 0x5A);
  auto* grown = static_cast<unsigned char*>(HeapReAlloc(GetProcessHeap(), 0, block, 8000));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown[0], 0x5A);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, grown));
}

TEST(ProcessHeap, HostBlocksAreTheModulesToResizeAndRelease) {
  auto* block = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, 16));
  ASSERT_NE(block, nullptr);
  block[15] = 7;
  block = static_cast<unsigned char*>(SharedResize(block, 1 << 16));
  EXPECT_EQ(block[15], 7);
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, block));
  SharedRelease(block);
}

TEST(ProcessHeap, ARequestBeyondTheAddressSpaceFailsAsExhaustion) {
  EXPECT_THROW(SharedAlloc(0xFFFFFF00u), std::bad_alloc);
  void* block = SharedAlloc(8);
  EXPECT_THROW(SharedResize(block, 0xFFFFFF00u), std::bad_alloc);
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, block));
  SharedRelease(block);
}

// A run's large blocks are kept for the next run, which takes a block of the same size
// again, still a block of the process heap that the host may resize and release: from the
// size where the heap gives a block pages of its own (half a megabyte) and a little below.
TEST(ProcessHeap, ALargeBlockOfOneRunIsTakenAgainByTheNext) {
  for (const std::size_t bytes :
       {std::size_t{24} << 20, std::size_t{512} << 10, std::size_t{300} << 10}) {
    SCOPED_TRACE(bytes);
    void* first = nullptr;
    {
      const TSharedHeapRun run;
      first = SharedAlloc(bytes);
      SharedRelease(first);
    }
    void* again = nullptr;
    {
      const TSharedHeapRun run;
      // A block of the heap's in between, so that the heap itself could not hand back the
      // released one.
      void* between = HeapAlloc(GetProcessHeap(), 0, bytes);
      again = SharedAlloc(bytes - 4096);
      EXPECT_EQ(again, first);
      EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, again));
      EXPECT_GE(HeapSize(GetProcessHeap(), 0, again), bytes - 4096);
      // A smaller request than an eighth below leaves it kept and takes a block of its own.
      void* other = SharedAlloc(bytes / 2);
      EXPECT_NE(other, again);
      SharedRelease(other);
      HeapFree(GetProcessHeap(), 0, between);
    }
    auto* grown = static_cast<unsigned char*>(HeapReAlloc(GetProcessHeap(), 0, again, 2 * bytes));
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, grown));
    ReleaseKeptBlocks();
  }
}

// A large block grown by a little many times, as a long strip's list is, moves at most
// once per growth by half: the heap would otherwise copy it into fresh pages every time.
TEST(ProcessHeap, ALargeBlockGrownByALittleMovesRarely) {
  constexpr std::size_t kStart = std::size_t{4} << 20;
  constexpr std::size_t kStep = std::size_t{40} << 10;
  auto* block = static_cast<unsigned char*>(SharedAlloc(kStart));
  block[0] = 3;
  int moves = 0;
  for (std::size_t n = kStart + kStep; n <= 2 * kStart; n += kStep) {
    auto* grown = static_cast<unsigned char*>(SharedResize(block, n));
    moves += grown != block;
    block = grown;
    block[n - 1] = 5;
    ASSERT_GE(HeapSize(GetProcessHeap(), 0, block), n);
  }
  EXPECT_EQ(block[0], 3);
  EXPECT_LE(moves, 2);
  // A small cut stays in the block; a cut to a small block is the heap's.
  EXPECT_EQ(SharedResize(block, 2 * kStart - kStep), block);
  block = static_cast<unsigned char*>(SharedResize(block, 64));
  EXPECT_EQ(block[0], 3);
  EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, block));
  SharedRelease(block);
}

// A long strip's list grows out of large blocks; the blocks it leaves are kept, so that the
// same list in the next run grows into them again instead of into fresh pages. A growth
// that cannot be had leaves the block as it was.
TEST(ProcessHeap, ALargeBlockGrowsIntoTheBlocksTheRunBeforeLeft) {
  constexpr std::size_t kStart = std::size_t{4} << 20;
  constexpr std::size_t kStep = std::size_t{40} << 10;
  void* grown_before = nullptr;
  for (int run = 0; run < 2; ++run) {
    const TSharedHeapRun heap_run;
    auto* block = static_cast<unsigned char*>(SharedAlloc(kStart));
    std::memset(block, 0x3C, kStart);
    auto* grown = static_cast<unsigned char*>(SharedResize(block, kStart + kStep));
    ASSERT_NE(grown, block);
    EXPECT_EQ(grown[0], 0x3C);
    EXPECT_EQ(grown[kStart - 1], 0x3C);
    EXPECT_GE(HeapSize(GetProcessHeap(), 0, grown), kStart + kStart / 2);
    if (run == 1) {
      EXPECT_EQ(grown, grown_before);
    }
    grown_before = grown;
    EXPECT_THROW(SharedResize(grown, 0x7FFFFF00u), std::bad_alloc);
    EXPECT_EQ(grown[kStart - 1], 0x3C);
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, grown));
    SharedRelease(grown);
  }
  ReleaseKeptBlocks();
}

// A strip's list is asked for at a step and cut to its length, and the host releases it
// after the run: the same list in the next run moves into the block released, whose pages
// the heap would otherwise have decommitted, and the step-sized block is parked for the
// next strip's list.
TEST(ProcessHeap, AStripListOfTheNextRunLandsInTheBlockTheRunBeforeReleased) {
  constexpr std::size_t kStep = std::size_t{40} << 10;
  constexpr std::size_t kLength = std::size_t{6} << 10;
  void* list_before = nullptr;
  for (int run = 0; run < 2; ++run) {
    unsigned char* list = nullptr;
    {
      const TSharedHeapRun heap_run;
      auto* step = static_cast<unsigned char*>(SharedAlloc(kStep));
      std::memset(step, 0x6B, kLength);
      list = static_cast<unsigned char*>(SharedResize(step, kLength));
      EXPECT_EQ(list[0], 0x6B);
      EXPECT_EQ(list[kLength - 1], 0x6B);
      EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, list));
      EXPECT_GE(HeapSize(GetProcessHeap(), 0, list), kLength);
      if (run == 1) {
        EXPECT_EQ(list, list_before);
        // The next strip's request takes the step-sized block.
        void* next = SharedAlloc(kStep);
        EXPECT_EQ(next, step);
        SharedRelease(next);
      }
    }
    list_before = list;
    SharedRelease(list);
  }
  ReleaseKeptBlocks();
}

}  // namespace
}  // namespace lintavor
