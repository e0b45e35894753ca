// The bookkeeping of the blocks kept from one module run for the next: which block a
// request takes, and which blocks a run's end hands back.
#include "mesh/kept_blocks.h"

#include <gtest/gtest.h>

#include <set>

namespace lintavor {
namespace {

constexpr std::size_t kMB = std::size_t{1} << 20;

// Stand-ins for blocks: only their addresses are kept.
char blocks[TKeptBlocks::kCapacity + 1];
void* Block(int i) { return &blocks[i]; }

std::set<void*> TakeAllStale(TKeptBlocks& kept) {
  std::set<void*> taken;
  while (void* block = kept.TakeStale()) taken.insert(block);
  return taken;
}

TEST(KeptBlocks, NothingIsKeptBeforeARunOrBelowAMegabyte) {
  TKeptBlocks kept;
  EXPECT_FALSE(kept.Keep(Block(0), 8 * kMB));
  kept.BeginRun();
  EXPECT_FALSE(kept.Keep(Block(0), TKeptBlocks::kKeepFrom - 1));
  EXPECT_TRUE(kept.Keep(Block(0), TKeptBlocks::kKeepFrom));
  EXPECT_EQ(kept.Take(TKeptBlocks::kKeepFrom - 1), nullptr);
  EXPECT_EQ(kept.Take(TKeptBlocks::kKeepFrom), Block(0));
  EXPECT_EQ(kept.Count(), 0);
}

TEST(KeptBlocks, ARequestTakesTheSmallestBlockThatFitsWithinAnEighth) {
  const std::size_t sizes[] = {16 * kMB, 8 * kMB, 9 * kMB, 15 * kMB + kMB / 2, 7 * kMB + kMB / 2};
  const struct {
    std::size_t Request;
    int Taken;  // index into sizes, or -1 for none
  } cases[] = {
      {8 * kMB, 1},      // the exact size, before the larger ones that fit too
      {8 * kMB + 1, 2},  // 8 MB is too small
      {7 * kMB, 4},      // 8 MB lies more than an eighth above
      {10 * kMB, -1},    // 9 MB too small, 15.5 MB too large
      {15 * kMB, 3},
  };
  for (const auto& c : cases) {
    TKeptBlocks kept;
    kept.BeginRun();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(kept.Keep(Block(i), sizes[i]));
    EXPECT_EQ(kept.Take(c.Request), c.Taken < 0 ? nullptr : Block(c.Taken)) << c.Request;
    EXPECT_EQ(kept.Count(), c.Taken < 0 ? 5 : 4);
  }
}

TEST(KeptBlocks, ARunHandsBackWhatWasKeptBeforeItAndNotTaken) {
  TKeptBlocks kept;
  kept.BeginRun();
  // The first run's tables, then its output's arrays after it.
  ASSERT_TRUE(kept.Keep(Block(0), 4 * kMB));
  ASSERT_TRUE(kept.Keep(Block(1), 2 * kMB));
  EXPECT_EQ(TakeAllStale(kept), std::set<void*>{});
  ASSERT_TRUE(kept.Keep(Block(2), 4 * kMB));
  // The second run takes one block of its size and keeps a table of its own.
  kept.BeginRun();
  EXPECT_NE(kept.Take(4 * kMB), nullptr);
  ASSERT_TRUE(kept.Keep(Block(3), 3 * kMB));
  const std::set<void*> back = TakeAllStale(kept);
  EXPECT_EQ(back.size(), 2u);
  EXPECT_EQ(back.count(Block(1)), 1u);
  EXPECT_EQ(back.count(Block(3)), 0u);
  EXPECT_EQ(kept.Count(), 1);
  // A run on a small mesh takes nothing: everything goes back at its end.
  kept.BeginRun();
  EXPECT_EQ(TakeAllStale(kept), std::set<void*>{Block(3)});
  EXPECT_EQ(kept.Count(), 0);
}

TEST(KeptBlocks, AFullTableKeepsNoMoreAndAnyBlockCanBeTaken) {
  TKeptBlocks kept;
  kept.BeginRun();
  for (int i = 0; i < TKeptBlocks::kCapacity; ++i) ASSERT_TRUE(kept.Keep(Block(i), 2 * kMB));
  EXPECT_FALSE(kept.Keep(Block(TKeptBlocks::kCapacity), 2 * kMB));
  std::set<void*> taken;
  while (void* block = kept.TakeAny()) taken.insert(block);
  EXPECT_EQ(taken.size(), static_cast<std::size_t>(TKeptBlocks::kCapacity));
  EXPECT_EQ(kept.Count(), 0);
}

}  // namespace
}  // namespace lintavor
