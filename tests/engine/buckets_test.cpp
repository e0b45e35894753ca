#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_core.h"
#include "engine/workers.h"
#include "tests/engine/engine_fixture.h"

namespace lintavor {
namespace {

using testing::BucketContents;
using testing::MakeMesh;
using testing::SmallGrid;
using testing::TMeshPtr;
using TList = std::vector<std::int32_t>;

class BucketsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh_ = MakeMesh(SmallGrid());
    engine_.UseMesh(mesh_.get());
    engine_.BuildAdjacency();
    engine_.InitLinks();
    engine_.FillBuckets();
  }
  std::vector<TList> AllBuckets() const {
    std::vector<TList> buckets;
    for (std::int32_t b = 0; b < kBucketCount; ++b)
      buckets.push_back(BucketContents(engine_.Buckets, b));
    return buckets;
  }

  TMeshPtr mesh_;
  TEngineCore engine_;
};

TEST_F(BucketsTest, SetUpOfTheGridAndThePlacementOfT2) {
  EXPECT_EQ(AllBuckets(), (std::vector<TList>{{}, {2, 5}, {0, 1, 6, 7}, {3, 4}, {}}));
  EXPECT_EQ(engine_.Buckets.FindStripStart(), 2);
  EXPECT_EQ(Length(engine_.Buckets.Nodes()), 8);

  engine_.Buckets.MoveToBucket(2, kPlacedBucket);
  engine_.Build.Links[3].FreeCount = 2;
  engine_.Buckets.MoveToBucket(3, 2);
  EXPECT_EQ(AllBuckets(), (std::vector<TList>{{}, {5}, {3, 0, 1, 6, 7}, {4}, {2}}));
  EXPECT_EQ(engine_.Buckets.FindStripStart(), 5);
}

TEST_F(BucketsTest, BucketNumbersOutsideZeroToFourChangeNothing) {
  const std::vector<TList> before = AllBuckets();
  for (std::int32_t b : {5, -1, UsedMark, UsedMark - 3}) {
    engine_.Buckets.MoveToBucket(3, b);
    EXPECT_EQ(AllBuckets(), before) << "bucket " << b;
  }
  // The Sentinel has no node; its count keeps the move away from one.
  engine_.Buckets.MoveToBucket(engine_.Build.Sentinel,
                               engine_.Build.Links[engine_.Build.Sentinel].FreeCount - 3);
  EXPECT_EQ(AllBuckets(), before);
}

TEST_F(BucketsTest, MovesUnlinkFromAnyPlaceAndInsertFirst) {
  engine_.Buckets.MoveToBucket(0, 0);  // the first of bucket 2
  EXPECT_EQ(BucketContents(engine_.Buckets, 2), (TList{1, 6, 7}));
  engine_.Buckets.MoveToBucket(6, 0);  // from the middle
  EXPECT_EQ(BucketContents(engine_.Buckets, 2), (TList{1, 7}));
  EXPECT_EQ(BucketContents(engine_.Buckets, 0), (TList{6, 0}));
  engine_.Buckets.MoveToBucket(0, 0);  // into the bucket that holds it: to the front
  EXPECT_EQ(BucketContents(engine_.Buckets, 0), (TList{0, 6}));
  engine_.Buckets.MoveToBucket(7, 4);  // the last node
  EXPECT_EQ(BucketContents(engine_.Buckets, 2), (TList{1}));
  engine_.Buckets.MoveToBucket(1, 4);  // the only node
  EXPECT_EQ(BucketContents(engine_.Buckets, 2), (TList{}));
  EXPECT_EQ(BucketContents(engine_.Buckets, 4), (TList{1, 7}));
  EXPECT_EQ(engine_.Buckets.FindStripStart(), 0);
}

TEST_F(BucketsTest, NoStartOnceEveryTriangleIsPlaced) {
  for (std::int32_t t = 0; t < 8; ++t) engine_.Buckets.MoveToBucket(t, kPlacedBucket);
  EXPECT_EQ(engine_.Buckets.FindStripStart(), -1);
  EXPECT_EQ(BucketContents(engine_.Buckets, 4), (TList{0, 1, 2, 3, 4, 5, 6, 7}));
  // A reset empties the lists; the placed nodes keep their mark until the next set-up
  // writes every node anew.
  engine_.Buckets.ResetBuckets();
  for (std::int32_t b = 0; b < kPlacedBucket; ++b)
    EXPECT_EQ(BucketContents(engine_.Buckets, b), TList{});
  EXPECT_EQ(engine_.Buckets.FindStripStart(), -1);
  engine_.FillBuckets();
  EXPECT_EQ(AllBuckets(), (std::vector<TList>{{}, {2, 5}, {0, 1, 6, 7}, {3, 4}, {}}));
}

// The buckets as move-to-front lists, the plain form of their rule: the set-up puts every
// triangle's node in the bucket of its count, in increasing order of the triangles, and a move
// takes the triangle out of wherever it is and puts it first in bucket b (0 to 3) or among the
// placed (4); any other b changes nothing. Bucket 4 is kept in increasing order, as it is read.
class TListModel {
 public:
  explicit TListModel(const TEngineCore& engine) : buckets_(kBucketCount) {
    for (std::int32_t t = 0; t < engine.CurrentMesh->TriangleCount; ++t) {
      const std::int32_t* number = engine.Renumbering.RenumberTable();
      const std::int32_t node = number != nullptr ? number[t] : t;
      buckets_[engine.Build.Links[node].FreeCount].push_back(node);
    }
  }
  void Move(std::int32_t t, std::int32_t b) {
    if (b < 0 || b > kPlacedBucket) return;
    for (auto& bucket : buckets_) std::erase(bucket, t);
    auto& to = buckets_[b];
    if (b == kPlacedBucket) {
      to.insert(std::upper_bound(to.begin(), to.end(), t), t);
    } else {
      to.insert(to.begin(), t);
    }
  }
  const std::vector<TList>& Buckets() const { return buckets_; }
  // The first triangle of the lowest non-empty bucket among 0 to 3, or -1.
  std::int32_t First() const {
    for (std::int32_t b = 0; b < kPlacedBucket; ++b) {
      if (!buckets_[b].empty()) return buckets_[b].front();
    }
    return -1;
  }

 private:
  std::vector<TList> buckets_;
};

struct TMoveSequence {
  std::string name;
  std::vector<std::pair<std::int32_t, std::int32_t>> moves;  // triangle, bucket
};

// Sequences of moves on a 4-by-3 grid (24 triangles) whose set-up buckets are start: by
// hand, as the builder makes them, through the set-up's members of a bucket in every order,
// and at random, with out-of-range buckets and the Sentinel among them.
std::vector<TMoveSequence> MoveSequences(const std::vector<TList>& start) {
  std::vector<TMoveSequence> sequences = {
      {"down one bucket at a time", {{5, 2}, {6, 2}, {5, 1}, {7, 2}, {5, 0}, {6, 1}}},
      {"the same bucket again brings to the front", {{3, 1}, {4, 1}, {3, 1}, {9, 1}, {4, 1}}},
      {"first, middle and last of a bucket", {{0, 3}, {23, 3}, {11, 3}, {0, 2}, {11, 0}, {23, 0}}},
      {"placed and ignored", {{2, 4}, {3, 4}, {4, 5}, {5, -1}, {24, UsedMark - 3}, {2, 4}}},
      {"out of bucket 4 again", {{8, 4}, {9, 4}, {8, 1}, {9, 0}, {8, 4}}},
      {"every triangle placed", {}},
  };
  for (std::int32_t t = 0; t < 24; ++t) sequences.back().moves.push_back({t, kPlacedBucket});
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) {
    const TList& members = start[b];
    if (members.empty()) continue;
    const std::string of = " of bucket " + std::to_string(b);
    TMoveSequence front{"set-up members placed from the first" + of, {}};
    TMoveSequence back{"set-up members placed from the last" + of, {}};
    TMoveSequence own{"set-up members moved into their own bucket" + of, {}};
    TMoveSequence skip{"set-up members moved past the first, then back" + of, {}};
    for (std::size_t i = 0; i < members.size(); ++i) {
      front.moves.push_back({members[i], kPlacedBucket});
      back.moves.push_back({members[members.size() - 1 - i], kPlacedBucket});
      own.moves.push_back({members[members.size() - 1 - i], b});
      if (i > 0) skip.moves.push_back({members[i], (b + 1) % kPlacedBucket});
    }
    // The first leaves last, the others come back once the tail is passed.
    skip.moves.push_back({members[0], (b + 2) % kPlacedBucket});
    for (std::size_t i = 1; i < members.size(); ++i) skip.moves.push_back({members[i], b});
    for (TMoveSequence* s : {&front, &back, &own, &skip}) sequences.push_back(std::move(*s));
  }
  std::mt19937 random(7);
  for (int n = 0; n < 20; ++n) {
    TMoveSequence s{"random " + std::to_string(n), {}};
    for (int m = 0; m < 60; ++m) {
      const auto t = static_cast<std::int32_t>(random() % 25);  // 24: the Sentinel
      const auto b = static_cast<std::int32_t>(random() % 7) - 1;
      s.moves.push_back({t, t == 24 ? UsedMark - static_cast<std::int32_t>(random() % 4) : b});
    }
    sequences.push_back(std::move(s));
  }
  return sequences;
}

// The buckets of a 4-by-3 grid filled as the builder's set-up fills them, in the mesh's
// order or renumbered (Renumber then kept); engine is fresh.
void SetUpBuckets(TEngineCore& engine, TTriStrips* mesh, bool renumbered) {
  engine.UseMesh(mesh);
  engine.BuildAdjacency();
  if (renumbered) {
    engine.Renumbering.VertexOrderNearSpan = -1;
    TWorkers workers(ThreadBudget());
    engine.Renumbering.FillRenumber(engine.Input, engine.Adjacency.Table(), workers);
  }
  engine.InitLinks();
  engine.FillBuckets();
}

TEST(BucketOrder, FollowsTheMoveToFrontListsOnEveryMoveSequence) {
  TMeshPtr mesh = MakeMesh(meshgen::Grid(4, 3));
  for (const bool renumbered : {false, true}) {
    std::vector<TList> start;
    {
      TEngineCore engine;
      SetUpBuckets(engine, mesh.get(), renumbered);
      start = TListModel(engine).Buckets();
    }
    // Every bucket the set-up fills is taken apart in every order.
    ASSERT_EQ(std::count_if(start.begin(), start.end(), [](const TList& b) { return !b.empty(); }),
              3);
    for (const TMoveSequence& sequence : MoveSequences(start)) {
      // The start is asked for after every move, or only at the end: the triangles it
      // passes over must not depend on when it was asked.
      for (const bool ask_every_move : {true, false}) {
        SCOPED_TRACE(sequence.name + (ask_every_move ? ", start asked every move" : "") +
                     (renumbered ? ", renumbered" : ""));
        TEngineCore engine;
        SetUpBuckets(engine, mesh.get(), renumbered);
        // A numbering that moves some triangles, or the tails would not show it.
        bool moved = false;
        for (std::int32_t t = 0; renumbered && t < mesh->TriangleCount; ++t) {
          moved |= engine.Renumbering.RenumberTable()[t] != t;
        }
        ASSERT_EQ(moved, renumbered);
        TListModel model(engine);
        for (std::int32_t k = 0; k < kBucketCount; ++k) {
          ASSERT_EQ(BucketContents(engine.Buckets, k), model.Buckets()[k])
              << "bucket " << k << " at first";
        }
        for (const auto& [t, b] : sequence.moves) {
          engine.Buckets.MoveToBucket(t, b);
          model.Move(t, b);
          if (!ask_every_move) continue;
          ASSERT_EQ(engine.Buckets.FindStripStart(), model.First())
              << "after moving " << t << " to " << b;
          for (std::int32_t k = 0; k < kBucketCount; ++k) {
            ASSERT_EQ(BucketContents(engine.Buckets, k), model.Buckets()[k])
                << "bucket " << k << " after moving " << t << " to " << b;
          }
        }
        ASSERT_EQ(engine.Buckets.FindStripStart(), model.First());
        for (std::int32_t k = 0; k < kBucketCount; ++k) {
          ASSERT_EQ(BucketContents(engine.Buckets, k), model.Buckets()[k])
              << "bucket " << k << " at last";
        }
      }
    }
  }
}

}  // namespace
}  // namespace lintavor
