// The block kept between a strip list's cut and the next strip: which cuts move, which
// requests take the block, what a failed allocation leaves, and that a run's end hands it
// back.
#include "mesh/spare_block.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace lintavor {
namespace {

constexpr std::size_t kStep = 80 << 10;  // a strip list's first size on 2 M triangles

// A heap of malloc's blocks that knows which are live and fails a chosen allocation.
class TFakeHeap {
 public:
  void* Allocate(std::size_t n) {
    if (++requests_ == fail_at_) return nullptr;
    void* block = std::malloc(n);
    live_.insert(block);
    return block;
  }
  void Release(void* block) {
    ASSERT_EQ(live_.erase(block), 1u);
    std::free(block);
  }
  void FailAt(long k) {
    fail_at_ = k;
    requests_ = 0;
  }
  const std::set<void*>& Live() const { return live_; }
  auto Allocator() {
    return [this](std::size_t n) { return Allocate(n); };
  }

 private:
  std::set<void*> live_;
  long requests_ = 0;
  long fail_at_ = 0;
};

TEST(SpareBlock, OnlyAShortCutOfAMiddleSizedBlockMoves) {
  const struct {
    std::size_t Size, Cut;
    bool Moves;
  } cases[] = {
      {kStep, 48, true},
      {kStep, TSpareBlock::kMoveAtMost, true},
      {kStep, TSpareBlock::kMoveAtMost + 1, false},  // a long strip: its copy costs more
      {kStep, kStep / 2, false},
      {TSpareBlock::kSpareFrom, TSpareBlock::kMoveAtMost, true},
      {TSpareBlock::kSpareFrom, 16, true},
      {TSpareBlock::kSpareFrom - 1, 16, false},  // small blocks split cheaply
      {TSpareBlock::kSpareBelow - 1, 16, true},
      {TSpareBlock::kSpareBelow, 16, false},  // large ones are kept blocks'
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TSpareBlock::MovesOnCut(c.Size, c.Cut), c.Moves) << c.Size << " to " << c.Cut;
  }
}

TEST(SpareBlock, ACutMovesTheEntriesAndTheNextRequestOfTheStepTakesTheBlock) {
  TFakeHeap heap;
  TSpareBlock spare;
  spare.Open();
  auto* list = static_cast<unsigned char*>(heap.Allocate(kStep));
  for (int i = 0; i < 40; ++i) list[i] = static_cast<unsigned char>(i + 1);
  auto* cut = static_cast<unsigned char*>(spare.Cut(list, kStep, 40, heap.Allocator()));
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(cut, list);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(cut[i], i + 1);
  EXPECT_EQ(heap.Live().size(), 2u);  // the cut list and the spare block
  EXPECT_EQ(spare.Take(kStep), list);
  EXPECT_EQ(spare.Take(kStep), nullptr);  // taken once only
  heap.Release(list);
  heap.Release(cut);
  spare.Close();
}

TEST(SpareBlock, ARequestTakesTheBlockOnlyWhenItHoldsOneToTwoTimesTheRequest) {
  const struct {
    std::size_t Request;
    bool Taken;
  } cases[] = {
      {kStep, true},
      {kStep / 2, true},
      {kStep / 2 - 1, false},  // would leave more than half unused
      {kStep + 1, false},      // too small
      {16, false},
  };
  for (const auto& c : cases) {
    TFakeHeap heap;
    TSpareBlock spare;
    spare.Open();
    void* list = heap.Allocate(kStep);
    void* cut = spare.Cut(list, kStep, 16, heap.Allocator());
    ASSERT_NE(cut, nullptr);
    void* taken = spare.Take(c.Request);
    EXPECT_EQ(taken == list, c.Taken) << c.Request;
    EXPECT_EQ(spare.Close(), c.Taken ? nullptr : list);
    heap.Release(list);
    heap.Release(cut);
  }
}

TEST(SpareBlock, NothingIsKeptOutsideARunAndARunsEndHandsTheBlockBack) {
  TFakeHeap heap;
  TSpareBlock spare;
  void* list = heap.Allocate(kStep);
  EXPECT_EQ(spare.Cut(list, kStep, 16, heap.Allocator()), nullptr);
  spare.Open();
  void* cut = spare.Cut(list, kStep, 16, heap.Allocator());
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(spare.Close(), list);
  EXPECT_EQ(spare.Take(kStep), nullptr);
  EXPECT_EQ(spare.Cut(cut, kStep, 16, heap.Allocator()), nullptr);
  heap.Release(list);
  heap.Release(cut);
}

TEST(SpareBlock, ASecondCutWhileABlockIsHeldIsMadeInPlace) {
  TFakeHeap heap;
  TSpareBlock spare;
  spare.Open();
  void* first = heap.Allocate(kStep);
  void* second = heap.Allocate(kStep);
  void* cut = spare.Cut(first, kStep, 16, heap.Allocator());
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(spare.Cut(second, kStep, 16, heap.Allocator()), nullptr);
  EXPECT_EQ(heap.Live().size(), 3u);
  EXPECT_EQ(spare.Close(), first);
  for (void* block : {first, second, cut}) heap.Release(block);
}

// The builder's pattern, a list of the step size per strip cut to its length, with each
// allocation failing in turn: a failed move leaves the list whole for a cut in place, and
// at the end every block is a strip's or the one the run's end hands back.
TEST(SpareBlock, EveryAllocationFailingInTurnLeavesEachBlockAccountedFor) {
  constexpr int kStrips = 6;
  for (long fail = 1; fail <= 2 * kStrips + 1; ++fail) {
    TFakeHeap heap;
    heap.FailAt(fail);
    TSpareBlock spare;
    spare.Open();
    std::vector<void*> strips;
    for (int s = 0; s < kStrips; ++s) {
      void* list = spare.Take(kStep);
      if (list == nullptr) list = heap.Allocate(kStep);
      if (list == nullptr) continue;  // the builder stops here; the test goes on
      const int count = 4 + s;
      for (int i = 0; i < count; ++i) static_cast<int*>(list)[i] = s * 100 + i;
      void* cut = spare.Cut(list, kStep, count * sizeof(int), heap.Allocator());
      void* kept = cut != nullptr ? cut : list;
      for (int i = 0; i < count; ++i) EXPECT_EQ(static_cast<int*>(kept)[i], s * 100 + i);
      strips.push_back(kept);
    }
    std::set<void*> owned(strips.begin(), strips.end());
    if (void* back = spare.Close()) {
      EXPECT_EQ(owned.count(back), 0u);
      owned.insert(back);
    }
    EXPECT_EQ(owned, heap.Live()) << "failing allocation " << fail;
    for (void* block : owned) heap.Release(block);
  }
}

// Threads cutting and taking at once each get blocks no other thread holds.
TEST(SpareBlock, ThreadsAtOnceNeverShareABlock) {
  TSpareBlock spare;
  spare.Open();
  std::vector<std::thread> threads;
  std::vector<int> errors(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&spare, &errors, t] {
      for (int r = 0; r < 2000; ++r) {
        void* list = spare.Take(kStep);
        if (list == nullptr) list = std::malloc(kStep);
        std::memset(list, t, 64);
        void* cut = spare.Cut(list, kStep, 64, [](std::size_t n) { return std::malloc(n); });
        if (cut == nullptr) cut = list;
        for (int i = 0; i < 64; ++i) errors[t] += static_cast<unsigned char*>(cut)[i] != t;
        std::free(cut);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::free(spare.Close());
  for (int t = 0; t < 4; ++t) EXPECT_EQ(errors[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace lintavor
