// The bookkeeping of the middle-sized blocks parked from one module run for the next: which
// block a request takes, and which blocks a run's end hands back.
#include "mesh/parked_blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace lintavor {
namespace {

constexpr std::size_t kKB = 1024;

// Real blocks: a parked block holds the bookkeeping in its first bytes.
class ParkedBlocks : public ::testing::Test {
 protected:
  void* Block(std::size_t size) {
    blocks_.push_back(std::make_unique<unsigned char[]>(size));
    return blocks_.back().get();
  }
  std::set<void*> ReleaseStale(TParkedBlocks& parked) {
    std::set<void*> released;
    parked.ReleaseStale([&](void* block) { released.insert(block); });
    return released;
  }

 private:
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
};

TEST_F(ParkedBlocks, NothingIsParkedBeforeARunOrOutsideTheMiddleSizes) {
  TParkedBlocks parked;
  void* block = Block(8 * kKB);
  EXPECT_FALSE(parked.Park(block, 8 * kKB));
  parked.BeginRun();
  EXPECT_FALSE(parked.Park(Block(TParkedBlocks::kParkFrom - 1), TParkedBlocks::kParkFrom - 1));
  EXPECT_FALSE(parked.Park(Block(TParkedBlocks::kParkBelow), TParkedBlocks::kParkBelow));
  EXPECT_TRUE(parked.Park(block, 8 * kKB));
  EXPECT_EQ(parked.Take(TParkedBlocks::kParkBelow), nullptr);
  EXPECT_EQ(parked.Take(8 * kKB), block);
  EXPECT_EQ(parked.Count(), 0);
}

// Each case parks blocks of these sizes and asks once.
TEST_F(ParkedBlocks, ARequestTakesABlockOfItsSizeToAQuarterMore) {
  const std::size_t sizes[] = {5 * kKB, 6 * kKB, 40 * kKB, 41 * kKB, 100 * kKB};
  const struct {
    std::size_t Request;
    std::set<int> Taken;  // indices into sizes that may be taken; none for null
  } cases[] = {
      {5 * kKB, {0, 1}},
      {5 * kKB + 1, {1}},     // 5 KB is too small, 6 KB within a quarter
      {6 * kKB + 100, {}},    // 6 KB too small, 40 KB far too large
      {33 * kKB, {2, 3}},     // 40 and 41 KB within a quarter
      {40 * kKB + 512, {3}},  // 40 KB too small
      {81 * kKB, {4}},        // 100 KB within a quarter
      {79 * kKB, {}},         // 100 KB more than a quarter above
      {TParkedBlocks::kParkFrom - 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Request);
    TParkedBlocks parked;
    parked.BeginRun();
    std::vector<void*> blocks;
    for (std::size_t size : sizes) {
      blocks.push_back(Block(size));
      ASSERT_TRUE(parked.Park(blocks.back(), size));
    }
    void* taken = parked.Take(c.Request);
    if (c.Taken.empty()) {
      EXPECT_EQ(taken, nullptr);
      continue;
    }
    ASSERT_NE(taken, nullptr);
    int index = 0;
    while (blocks[index] != taken) ++index;
    EXPECT_TRUE(c.Taken.count(index) == 1) << index;
    EXPECT_GE(sizes[index], c.Request);
    EXPECT_LE(sizes[index], c.Request + c.Request / 4);
    EXPECT_EQ(parked.Count(), 4);
  }
}

TEST_F(ParkedBlocks, ARunHandsBackWhatWasParkedBeforeItAndNotTaken) {
  TParkedBlocks parked;
  parked.BeginRun();
  // The first run's strip lists, released with its output after it.
  void* first = Block(6 * kKB);
  void* second = Block(12 * kKB);
  ASSERT_TRUE(parked.Park(first, 6 * kKB));
  ASSERT_TRUE(parked.Park(second, 12 * kKB));
  EXPECT_TRUE(ReleaseStale(parked).empty());
  // The second run takes one list's block again and parks a step-sized block of its own.
  parked.BeginRun();
  EXPECT_EQ(parked.Take(6 * kKB), first);
  void* step = Block(40 * kKB);
  ASSERT_TRUE(parked.Park(step, 40 * kKB));
  EXPECT_EQ(ReleaseStale(parked), std::set<void*>{second});
  // The third run takes nothing: what the second parked goes back at its end.
  parked.BeginRun();
  EXPECT_EQ(ReleaseStale(parked), std::set<void*>{step});
  EXPECT_EQ(parked.Count(), 0);
}

TEST_F(ParkedBlocks, AFullTableParksNoMore) {
  TParkedBlocks parked;
  parked.BeginRun();
  for (int i = 0; i < TParkedBlocks::kCapacity; ++i) {
    ASSERT_TRUE(parked.Park(Block(TParkedBlocks::kParkFrom), TParkedBlocks::kParkFrom));
  }
  EXPECT_FALSE(parked.Park(Block(TParkedBlocks::kParkFrom), TParkedBlocks::kParkFrom));
  int taken = 0;
  while (parked.TakeAny() != nullptr) ++taken;
  EXPECT_EQ(taken, TParkedBlocks::kCapacity);
  EXPECT_EQ(parked.Count(), 0);
}

}  // namespace
}  // namespace lintavor
