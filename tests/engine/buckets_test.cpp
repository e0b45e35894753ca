#include <gtest/gtest.h>

#include <vector>

#include "engine/engine_core.h"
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
    engine_.CurrentMesh = mesh_.get();
    engine_.BuildAdjacency();
    engine_.InitLinks();
    engine_.FillBuckets();
  }
  std::vector<TList> AllBuckets() const {
    std::vector<TList> buckets;
    for (std::int32_t b = 0; b < kBucketCount; ++b) buckets.push_back(BucketContents(engine_, b));
    return buckets;
  }

  TMeshPtr mesh_;
  TEngineCore engine_;
};

TEST_F(BucketsTest, SetUpOfTheGridAndThePlacementOfT2) {
  EXPECT_EQ(AllBuckets(), (std::vector<TList>{{}, {2, 5}, {0, 1, 6, 7}, {3, 4}, {}}));
  EXPECT_EQ(engine_.FindStripStart(), 2);
  EXPECT_EQ(Length(engine_.BucketNodes), 8);

  engine_.MoveToBucket(2, kPlacedBucket);
  engine_.Links[3].FreeCount = 2;
  engine_.MoveToBucket(3, 2);
  EXPECT_EQ(AllBuckets(), (std::vector<TList>{{}, {5}, {3, 0, 1, 6, 7}, {4}, {2}}));
  EXPECT_EQ(engine_.FindStripStart(), 5);
}

TEST_F(BucketsTest, BucketNumbersOutsideZeroToFourChangeNothing) {
  const std::vector<TList> before = AllBuckets();
  for (std::int32_t b : {5, -1, UsedMark, UsedMark - 3}) {
    engine_.MoveToBucket(3, b);
    EXPECT_EQ(AllBuckets(), before) << "bucket " << b;
  }
  // The Sentinel has no node; its count keeps the move away from one.
  engine_.MoveToBucket(engine_.Sentinel, engine_.Links[engine_.Sentinel].FreeCount - 3);
  EXPECT_EQ(AllBuckets(), before);
}

TEST_F(BucketsTest, MovesUnlinkFromAnyPlaceAndInsertFirst) {
  engine_.MoveToBucket(0, 0);  // the first of bucket 2
  EXPECT_EQ(BucketContents(engine_, 2), (TList{1, 6, 7}));
  engine_.MoveToBucket(6, 0);  // from the middle
  EXPECT_EQ(BucketContents(engine_, 2), (TList{1, 7}));
  EXPECT_EQ(BucketContents(engine_, 0), (TList{6, 0}));
  engine_.MoveToBucket(0, 0);  // into the bucket that holds it: to the front
  EXPECT_EQ(BucketContents(engine_, 0), (TList{0, 6}));
  engine_.MoveToBucket(7, 4);  // the last node
  EXPECT_EQ(BucketContents(engine_, 2), (TList{1}));
  engine_.MoveToBucket(1, 4);  // the only node
  EXPECT_EQ(BucketContents(engine_, 2), (TList{}));
  EXPECT_EQ(BucketContents(engine_, 4), (TList{1, 7}));
  EXPECT_EQ(engine_.FindStripStart(), 0);
}

TEST_F(BucketsTest, NoStartOnceEveryTriangleIsPlaced) {
  for (std::int32_t t = 0; t < 8; ++t) engine_.MoveToBucket(t, kPlacedBucket);
  EXPECT_EQ(engine_.FindStripStart(), -1);
  EXPECT_EQ(BucketContents(engine_, 4), (TList{0, 1, 2, 3, 4, 5, 6, 7}));
  // A reset empties the lists; the placed nodes keep their mark until the next set-up
  // writes every node anew.
  engine_.ResetBuckets();
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) EXPECT_EQ(BucketContents(engine_, b), TList{});
  EXPECT_EQ(engine_.FindStripStart(), -1);
  engine_.FillBuckets();
  EXPECT_EQ(AllBuckets(), (std::vector<TList>{{}, {2, 5}, {0, 1, 6, 7}, {3, 4}, {}}));
}

}  // namespace
}  // namespace lintavor
