#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/engine_core.h"
#include "tests/engine/engine_fixture.h"

namespace lintavor {
namespace {

using testing::MakeMesh;
using testing::TMeshPtr;

// A placed triangle starts at this mark and drops by one for each neighbour slot of a later placed
// triangle that names it, so kUsed - 1 and kUsed - 2 below also stand for placed triangles.
constexpr std::int32_t kUsed = UsedMark;

std::int32_t Select(TEngineCore& engine, std::int32_t method, std::int32_t a) {
  return (engine.*TEngineCore::kMethods[method])(a);
}

// Each index constant and the name table say the same: kRN is "RN", and so on.
#define EXPECT_NAMED_AS_ITS_CONSTANT(constant) EXPECT_STREQ(kMethodNames[constant], #constant + 1)

TEST(MethodTable, EachConstantIndexesTheMethodItIsNamedFor) {
  EXPECT_NAMED_AS_ITS_CONSTANT(kRN);
  EXPECT_NAMED_AS_ITS_CONSTANT(kLNRN);
  EXPECT_NAMED_AS_ITS_CONSTANT(kLS);
  EXPECT_NAMED_AS_ITS_CONSTANT(kLNLN);
  EXPECT_NAMED_AS_ITS_CONSTANT(kLNLS);
  EXPECT_EQ(kDefaultMethod, kLNLN);
}

// A name finds its own index and nothing else does: names are exact, in their case, and
// orvu's "best" is no method.
TEST(MethodTable, ANameFindsItsIndexAndOnlyANameDoes) {
  for (std::int32_t m = 0; m < kMethodCount; ++m) {
    EXPECT_EQ(MethodByName(kMethodNames[m]), m) << kMethodNames[m];
    std::string lower = kMethodNames[m];
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    EXPECT_EQ(MethodByName(lower), -1) << lower;
    EXPECT_EQ(MethodByName(std::string(kMethodNames[m]) + " "), -1) << kMethodNames[m];
  }
  for (const char* other : {"", "best", "LN", "RNLN"}) EXPECT_EQ(MethodByName(other), -1) << other;
}

TEST(MinTies, FlagsTheLeastValues) {
  struct Case {
    std::array<std::int32_t, 3> x;
    std::array<std::int32_t, 4> ties;
  };
  // Each case lists three values, then the expected three flags and their count: 2, 1, 1 has its
  // least value in slots 1 and 2. Used marks are compared as plain numbers, so kUsed - 2 is less
  // than kUsed - 1.
  for (Case c : {Case{{2, 1, 1}, {0, 1, 1, 2}}, Case{{0, 3, 1}, {1, 0, 0, 1}},
                 Case{{kUsed, kUsed, kUsed}, {1, 1, 1, 3}}, Case{{-1, 0, -1}, {1, 0, 1, 2}},
                 Case{{kUsed - 1, kUsed - 2, kUsed}, {0, 1, 0, 1}}}) {
    const TMinTies t = MinTies(c.x[0], c.x[1], c.x[2]);
    EXPECT_EQ((std::array<std::int32_t, 4>{t.Flags[0], t.Flags[1], t.Flags[2], t.Count}), c.ties);
  }
}

TEST(MinPositive, CountsZeroAndLessAsFour) {
  EXPECT_EQ(MinPositive(3, 2, 5), 2);
  // Both 0 and -1 count as 4, which is less than 7; in the next line the 3 beats the 4 that stands
  // for 0.
  EXPECT_EQ(MinPositive(0, -1, 7), 4);
  EXPECT_EQ(MinPositive(0, 3, kUsed), 3);
  EXPECT_EQ(MinPositive(kUsed, kUsed - 1, kUsed), kUsed - 1);
}

// A Links table written by hand: entries for triangles 0 to n - 1, then the Sentinel. The
// open strip holds no vertex, so LS and LNLS need no geometry.
struct THandLinks {
  const char* name;
  std::vector<TNeighbor> entries;                   // without the Sentinel
  std::array<std::int32_t, kMethodCount> expected;  // RN, LNRN, LS, LNLN, LNLS for triangle 0
};

class HandLinksTest : public ::testing::TestWithParam<THandLinks> {};

TEST_P(HandLinksTest, EachMethodAnswersAsItsRuleSays) {
  const THandLinks& c = GetParam();
  const auto n = static_cast<std::int32_t>(c.entries.size());
  TMeshPtr mesh = MakeMesh(0, {});
  mesh->StripCount = 1;
  SetLength(mesh->Strips, 1);
  for (std::int32_t method = 0; method < kMethodCount; ++method) {
    TEngineCore engine;
    engine.UseMesh(mesh.get());
    SetLength(engine.Build.Links, n + 1);
    for (std::int32_t t = 0; t < n; ++t) engine.Build.Links[t] = c.entries[t];
    engine.Build.Sentinel = n;
    engine.Build.Links[n] = TNeighbor{{n, n, n}, kUsed};
    const std::vector<TNeighbor> before(engine.Build.Links, engine.Build.Links + n + 1);

    const std::int32_t m = Select(engine, method, 0);
    EXPECT_EQ(m, c.expected[method]) << "method " << method;
    bool any_free = false;
    for (std::int32_t k = 0; k < 3; ++k)
      any_free |= engine.IsFree(engine.Build.Links[0].Neighbors[k]);
    if (any_free) {
      ASSERT_GE(m, 0);
      EXPECT_TRUE(engine.IsFree(engine.Build.Links[0].Neighbors[m])) << "method " << method;
    }
    for (std::int32_t t = 0; t <= n; ++t) {
      EXPECT_EQ(engine.Build.Links[t].FreeCount, before[t].FreeCount) << "method " << method;
    }
  }
}

// S stands for the Sentinel; P1 and P2 for placed triangles.
constexpr std::int32_t S = 6, P1 = 4, P2 = 5;

// Tables for these cases need exactly six entries: the test puts the Sentinel at index
// entries.size(), and S matches it only when that is 6.
std::vector<TNeighbor> Around(std::array<std::int32_t, 3> counts, std::int32_t current = 3) {
  // Triangle 0 with neighbours 1, 2, 3 of the given counts, whose other slots name S.
  return {TNeighbor{{1, 2, 3}, current},   TNeighbor{{0, S, S}, counts[0]},
          TNeighbor{{0, S, S}, counts[1]}, TNeighbor{{0, S, S}, counts[2]},
          TNeighbor{{S, S, S}, kUsed},     TNeighbor{{S, S, S}, kUsed}};
}

// LNLN during growth: triangle 0 is placed, its slots name candidates 1 and 2 (count 1 each)
// and S. Candidate 1 names 0, free triangle 3 and placed 5; candidate 2 names 0, free 4 and S.
std::vector<TNeighbor> Lookahead(std::int32_t count3, std::int32_t count4) {
  // The scores in the case names follow from lowering count3 and count4 by one, with zero counted
  // as four as in MinPositive. Counts 3 and 2 give 2 and 1, so slot 1 wins; counts 3 and 3 tie at
  // 2 and slot 0 stays; counts 1 and 3 give 4 and 2, so slot 1 wins again.
  return {TNeighbor{{1, 2, S}, kUsed},  TNeighbor{{0, 3, 5}, 1},
          TNeighbor{{0, 4, S}, 1},      TNeighbor{{1, S, S}, count3},
          TNeighbor{{2, S, S}, count4}, TNeighbor{{S, S, S}, kUsed - 1}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandLinksTest,
    ::testing::Values(
        THandLinks{"Isolated", {TNeighbor{{S, S, S}, 0}, {}, {}, {}, {}, {}}, {-1, 0, -1, -1, -1}},
        THandLinks{"OnlyTakenLeastInOneSlot",
                   {TNeighbor{{P2, P1, S}, kUsed},
                    {},
                    {},
                    {},
                    TNeighbor{{S, S, S}, kUsed - 1},
                    TNeighbor{{S, S, S}, kUsed}},
                   {-1, 1, -1, 1, 1}},
        THandLinks{"OnlyTakenLeastInTwoSlots",
                   {TNeighbor{{P1, P2, P1}, kUsed},
                    {},
                    {},
                    {},
                    TNeighbor{{S, S, S}, kUsed - 2},
                    TNeighbor{{S, S, S}, kUsed}},
                   {-1, 0, -1, -1, -1}},
        THandLinks{"FreeCountZeroIsPreferred", Around({2, 0, 1}), {0, 1, 0, 1, 1}},
        THandLinks{"Counts211", Around({2, 1, 1}), {0, 1, 0, 1, 1}},
        THandLinks{"Counts111", Around({1, 1, 1}), {0, 0, 0, 0, 0}},
        THandLinks{"Counts111NoTrialBelowFour", Around({1, 1, 1}, kUsed), {0, 0, 0, 0, 0}},
        THandLinks{"OneFreeAmongTaken", Around({kUsed, 3, kUsed - 1}), {1, 1, 1, 1, 1}},
        THandLinks{"LookaheadScores2And1", Lookahead(3, 2), {0, 0, 0, 1, 0}},
        THandLinks{"LookaheadScores2And2", Lookahead(3, 3), {0, 0, 0, 0, 0}},
        THandLinks{"LookaheadScores4And2", Lookahead(1, 3), {0, 0, 0, 1, 0}}),
    [](const ::testing::TestParamInfo<THandLinks>& info) { return std::string(info.param.name); });

// The no-swap test on the 2-by-2 grid: T3 = (1, 5, 4) names T2 in slot 0, T6 = (4, 5, 8) in
// slot 1 and T0 in slot 2; only T6 follows a strip ending in 5, 4 without a swap.
class NoSwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh_ = MakeMesh(testing::SmallGrid());
    engine_.UseMesh(mesh_.get());
    engine_.BuildAdjacency();
    engine_.InitLinks();
    mesh_->StripCount = 1;
    SetLength(mesh_->Strips, 1);
  }
  void SetStrip(std::vector<std::int32_t> vertices) {
    TStrip& strip = mesh_->Strips.get()[0];
    SetLength(strip.Vertices, static_cast<std::int64_t>(vertices.size()));
    std::copy(vertices.begin(), vertices.end(), strip.Vertices.get());
    strip.Count = static_cast<std::int32_t>(vertices.size());
  }
  void SetCounts(std::int32_t t2, std::int32_t t6, std::int32_t t0) {
    engine_.Build.Links[2].FreeCount = t2;
    engine_.Build.Links[6].FreeCount = t6;
    engine_.Build.Links[0].FreeCount = t0;
  }

  // Declared before engine_ and so destroyed after it, because the engine is given a bare pointer
  // to this mesh.
  TMeshPtr mesh_;
  TEngineCore engine_;
};

TEST_F(NoSwapTest, LsTestsEveryFreeSlotLnlsOnlyTheMinimalOnes) {
  SetStrip({2, 1, 5, 4});
  // T2 alone has the least count, so LNLS takes slot 0 without testing it. LS tests T2 and T6,
  // both free, and only T6 passes.
  SetCounts(0, 2, kUsed);
  EXPECT_EQ(engine_.LNLS(3), 0);  // the only minimal slot, returned untested
  EXPECT_EQ(engine_.LS(3), 1);
  // Now T2 and T6 tie for the least count, so LNLS has to test them too and agrees with LS.
  SetCounts(1, 1, kUsed);
  EXPECT_EQ(engine_.LNLS(3), 1);
  EXPECT_EQ(engine_.LS(3), 1);
}

TEST_F(NoSwapTest, WithoutAPassingSlotTheLowestCandidateIsTaken) {
  SetStrip({7, 0, 1});
  SetCounts(1, 1, 1);
  EXPECT_EQ(engine_.LS(3), 0);
  EXPECT_EQ(engine_.LNLS(3), 0);
  // With T2 marked used, slot 0 is no candidate any more, and the lowest one left is slot 1.
  SetCounts(kUsed, 2, 2);
  EXPECT_EQ(engine_.LS(3), 1);
  EXPECT_EQ(engine_.LNLS(3), 1);
}

TEST_F(NoSwapTest, AnEmptyStripTakesTheLowestCandidateUntested) {
  SetStrip({});
  // LS may choose among all three free slots and takes 0; LNLS only sees the least counts, in
  // slots 1 and 2, and takes 1.
  SetCounts(2, 1, 1);
  EXPECT_EQ(engine_.LS(3), 0);
  EXPECT_EQ(engine_.LNLS(3), 1);
}

TEST(Lnln, LeavesEveryFreeCountAsItWas) {
  for (const meshgen::TMeshData& data :
       {meshgen::Grid(6, 5), meshgen::NonManifoldMix(5, 4), meshgen::RandomSoup(80, 12, 7)}) {
    TMeshPtr mesh = MakeMesh(data);
    TEngineCore engine;
    engine.UseMesh(mesh.get());
    engine.BuildAdjacency();
    engine.InitLinks();
    const std::int32_t n = mesh->TriangleCount;
    // Every third triangle placed, with its neighbours lowered as the builder would.
    for (std::int32_t t = 0; t < n; t += 3) {
      engine.Build.Links[t].FreeCount = UsedMark;
      for (std::int32_t k = 0; k < 3; ++k)
        --engine.Build.Links[engine.Build.Links[t].Neighbors[k]].FreeCount;
    }
    const std::vector<TNeighbor> before(engine.Build.Links, engine.Build.Links + n + 1);
    for (std::int32_t t = 0; t < n; ++t) {
      engine.LNLN(t);
      for (std::int32_t u = 0; u <= n; ++u) {
        ASSERT_EQ(engine.Build.Links[u].FreeCount, before[u].FreeCount)
            << "after LNLN(" << t << ")";
      }
    }
  }
}

}  // namespace
}  // namespace lintavor
