// Lintavor_SETUP_FUNC and Lintavor_FREE_SETUP_DATA with the scripted presenter playing the
// user, and the accounted heap showing what each call leaves allocated.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "mesh/shared_heap.h"
#include "module/Lintavor_module.h"
#include "tests/module/host_records.h"
#include "tests/support/scripted_presenter.h"
#include "tests/support/tracked_heap.h"

namespace lintavor::testing {
namespace {

using TBytes = std::array<unsigned char, 5>;

// Reads the record as raw bytes, so its layout is checked along with its values: Force in the
// first byte, then Method in four bytes, lowest first, with no padding between. Force 1 with
// Method 3 gives 1, 3, 0, 0, 0.
TBytes RecordBytes(const TSetupBlock* block) {
  TBytes bytes;
  std::memcpy(bytes.data(), block->Data.get(), bytes.size());
  return bytes;
}

class InProcessSetup : public ::testing::Test {
 protected:
  void TearDown() override {
    SharedHeapFailAt(0);
    EXPECT_EQ(LiveBlocks(), before_);
    EXPECT_EQ(BadReleases(), bad_before_);
  }

  TScriptedPresenter presenter_;
  // Set during construction, before the test body allocates, so each test must release both the
  // blocks it builds and the ones the module hands it.
  std::set<const void*> before_ = LiveBlocks();
  long bad_before_ = BadReleases();
};

struct TSetupCase {
  const char* Name;
  bool Given;  // a block is given, with Force and Method below
  std::uint8_t Force;
  std::int32_t Method;
  // The steps the presenter plays once the dialog is open. ShownItem and ShownForce describe the
  // dialog before these steps, Want the record after them.
  TScript User;
  int ShownItem;  // what the dialog showed when it opened
  bool ShownForce;
  TBytes Want;
};

void PrintTo(const TSetupCase& c, std::ostream* os) { *os << c.Name; }

class InProcessSetupBlock : public InProcessSetup,
                            public ::testing::WithParamInterface<TSetupCase> {};

// The result must share nothing with the given block: both the block and its record have to be new
// allocations. Otherwise Lintavor_FREE_SETUP_DATA on the result would take away memory that
// ReleaseBlock still has to release.
TEST_P(InProcessSetupBlock, ComesBackAsANewBlockOnOk) {
  const TSetupCase& c = GetParam();
  THostBlock given;
  if (c.Given) given = MakeBlock(c.Force, c.Method);
  const TSnapshot snapshot = Snapshot(THostInput{}, given.Block);
  presenter_.ScriptSetup(c.User);

  TSetupBlock* made = Lintavor_SETUP_FUNC(given.Block);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, given.Block);
  ASSERT_EQ(presenter_.Setups.size(), 1u);
  EXPECT_EQ(presenter_.Setups[0].ItemIndex, c.ShownItem);
  EXPECT_EQ(presenter_.Setups[0].Force, c.ShownForce);
  EXPECT_EQ(made->Size, 5);
  ASSERT_NE(made->Data, nullptr);
  EXPECT_NE(static_cast<const void*>(made->Data.get()), static_cast<const void*>(given.Storage));
  EXPECT_EQ(RecordBytes(made), c.Want);
  EXPECT_EQ(Snapshot(THostInput{}, given.Block), snapshot) << "the given block is untouched";

  EXPECT_EQ(Lintavor_FREE_SETUP_DATA(made), 0);
  ReleaseBlock(given);
}

// The cases cover how odd values are brought into range. No block presets method 3 with Force on.
// A Force of 7 shows as ticked and is stored as 1. Method 9 is shown and stored as 4. Method -3
// opens with nothing selected, item -1; pressing OK then stores 3, while selecting item 0 first
// stores 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, InProcessSetupBlock,
    ::testing::Values(
        TSetupCase{"NoBlock", false, 0, 0, {PressOK()}, 3, true, {1, 3, 0, 0, 0}},
        TSetupCase{"ForceOffLs", true, 0, 2, {PressOK()}, 2, false, {0, 2, 0, 0, 0}},
        TSetupCase{"ForceSeven", true, 7, 3, {PressOK()}, 3, true, {1, 3, 0, 0, 0}},
        TSetupCase{"MethodNine", true, 1, 9, {PressOK()}, 4, true, {1, 4, 0, 0, 0}},
        TSetupCase{
            "MethodMinusThreeUnselected", true, 0, -3, {PressOK()}, -1, false, {0, 3, 0, 0, 0}},
        TSetupCase{"MethodMinusThreeThenRn",
                   true,
                   1,
                   -3,
                   {Select(0), PressOK()},
                   -1,
                   true,
                   {1, 0, 0, 0, 0}},
        TSetupCase{"UserPicksLnrnAndUnticks",
                   true,
                   1,
                   3,
                   {Select(1), Untick(), PressOK()},
                   3,
                   true,
                   {0, 1, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A block whose Data is null is treated like no block at all: method 3 with Force on. The result
// gets a record of its own, and the given block stays without one.
TEST_F(InProcessSetup, ABlockWithoutARecordPresetsTheDefault) {
  THostBlock given = MakeBlockWithoutRecord();
  TSetupBlock* made = Lintavor_SETUP_FUNC(given.Block);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(presenter_.Setups.at(0).ItemIndex, 3);
  EXPECT_TRUE(presenter_.Setups.at(0).Force);
  EXPECT_EQ(RecordBytes(made), (TBytes{1, 3, 0, 0, 0}));
  EXPECT_EQ(given.Block->Data, nullptr);
  Lintavor_FREE_SETUP_DATA(made);
  ReleaseBlock(given);
}

TEST_F(InProcessSetup, ADialogNotClosedByOkOrNotShownGivesNothing) {
  THostBlock given = MakeBlock(0, 2);
  const TSnapshot snapshot = Snapshot(THostInput{}, given.Block);
  const std::set<const void*> with_given = LiveBlocks();
  // The scripts are used up in order, one for each call. The first dialog opens and is closed by
  // other means than OK, so the selection of item 4 must be dropped; the second fails to open and
  // therefore adds no entry to Setups.
  presenter_.ScriptSetup({Select(4), CloseOther()});
  presenter_.ScriptSetup({Fail()});

  EXPECT_EQ(Lintavor_SETUP_FUNC(given.Block), nullptr);
  EXPECT_EQ(Lintavor_SETUP_FUNC(given.Block), nullptr);
  EXPECT_EQ(presenter_.Setups.size(), 1u) << "the second dialog could not be shown";
  EXPECT_EQ(LiveBlocks(), with_given);
  EXPECT_EQ(Snapshot(THostInput{}, given.Block), snapshot);
  ReleaseBlock(given);
}

// The record, then the block: each allocation fails in turn, leaving nothing behind.
TEST_F(InProcessSetup, AFailedAllocationGivesNullAndLeavesNothing) {
  // With k at 1 the record fails and with k at 2 the block, after the record was already allocated
  // and has to be given back. At 3 the hook lies beyond both allocations, the call succeeds and
  // the loop ends. A third allocation would move the final k to 4.
  long k = 1;
  for (; k < 10; ++k) {
    SharedHeapFailAt(k);
    TSetupBlock* made = Lintavor_SETUP_FUNC(nullptr);
    SharedHeapFailAt(0);
    if (made != nullptr) {
      EXPECT_EQ(RecordBytes(made), (TBytes{1, 3, 0, 0, 0}));
      Lintavor_FREE_SETUP_DATA(made);
      break;
    }
    EXPECT_EQ(LiveBlocks(), before_) << k;
  }
  EXPECT_EQ(k, 3) << "two allocations";
}

TEST_F(InProcessSetup, FreeSetupDataReleasesTheBlockAndItsRecord) {
  EXPECT_EQ(Lintavor_FREE_SETUP_DATA(nullptr), 0);
  TSetupBlock* made = Lintavor_SETUP_FUNC(nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(LiveBlocks().size(), before_.size() + 2);
  EXPECT_EQ(Lintavor_FREE_SETUP_DATA(made), 0);
  EXPECT_EQ(LiveBlocks(), before_);

  // A block with no record must still be released itself. It comes from SharedAlloc so that the
  // accounted heap knows it and TearDown notices if it stays behind.
  auto* without_record = static_cast<TSetupBlock*>(SharedAlloc(sizeof(TSetupBlock)));
  without_record->Data = nullptr;
  EXPECT_EQ(Lintavor_FREE_SETUP_DATA(without_record), 0);
}

}  // namespace
}  // namespace lintavor::testing
