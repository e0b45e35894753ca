/*
 * Checks the setup dialog's state and results without a window. While a TScriptedPresenter lives
 * it is the current presenter: each ShowModal plays the next queued script on the dialog's
 * controls and leaves an entry in Setups. The presenter must therefore exist, with its scripts
 * queued, before ShowModal is called. The result is 1 for OK and 2 for another ending.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_presenter.h"
#include "ui/Lintavor_SetupDlg.h"

namespace lintavor {
namespace {

using testing::TScriptedPresenter;

TEST(SetupDialog, StartsAsDefinedWithLNLNAndForceTicked) {
  TSetDlg dialog;
  EXPECT_EQ(dialog.rgMethod.ItemIndex(), 3);
  EXPECT_EQ(dialog.rgMethod.Count(), 5);
  EXPECT_TRUE(dialog.cbForce.Checked);
}

// With five items the index runs from 0 to 4, and -1 means none selected. A preset past either end
// moves to the nearest bound: 7 reads back as 4 and -3 as -1.
struct ClampCase {
  int preset;
  int read_back;
};

class SetupDialogClamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(SetupDialogClamp, PresetIndexReadsBackClamped) {
  TSetDlg dialog;
  dialog.rgMethod.SetItemIndex(GetParam().preset);
  EXPECT_EQ(dialog.rgMethod.ItemIndex(), GetParam().read_back);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupDialogClamp,
                         ::testing::Values(ClampCase{7, 4}, ClampCase{-3, -1}, ClampCase{9, 4},
                                           ClampCase{5, 4}, ClampCase{-1, -1}, ClampCase{0, 0},
                                           ClampCase{2, 2}, ClampCase{4, 4}));

// No script is queued, so the presenter confirms at once and touches no control.
TEST(SetupDialog, OkAtOnceKeepsThePresetState) {
  TScriptedPresenter presenter;
  TSetDlg dialog;
  dialog.cbForce.Checked = false;
  dialog.rgMethod.SetItemIndex(2);
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_EQ(dialog.rgMethod.ItemIndex(), 2);
  EXPECT_FALSE(dialog.cbForce.Checked);
  ASSERT_EQ(presenter.Setups.size(), 1u);
  EXPECT_EQ(presenter.Setups[0].Caption, "Stripification Setup");
  EXPECT_EQ(presenter.Setups[0].ItemIndex, 2);
  EXPECT_FALSE(presenter.Setups[0].Force);
}

TEST(SetupDialog, ScriptedUserSelectsUnticksAndConfirms) {
  TScriptedPresenter presenter;
  presenter.ScriptSetup({testing::Select(1), testing::Untick(), testing::PressOK()});
  TSetDlg dialog;
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_EQ(dialog.rgMethod.ItemIndex(), 1);
  EXPECT_FALSE(dialog.cbForce.Checked);
  // ItemIndex and Force in the record are the state when the dialog opened, still 3 and ticked
  // although the dialog itself now reads 1 and unticked.
  EXPECT_EQ(presenter.Setups.at(0).ItemIndex, 3);
  EXPECT_TRUE(presenter.Setups.at(0).Force);
}

// Ending without OK undoes nothing: item 0 and the unticked box stay in the dialog, and only the
// result tells the caller.
TEST(SetupDialog, EndedOtherwiseGivesTwoWithTheControlsAsTheUserLeftThem) {
  TScriptedPresenter presenter;
  presenter.ScriptSetup({testing::Select(0), testing::Untick(), testing::CloseOther()});
  TSetDlg dialog;
  EXPECT_EQ(dialog.ShowModal(), 2);
  EXPECT_EQ(dialog.rgMethod.ItemIndex(), 0);
  EXPECT_FALSE(dialog.cbForce.Checked);
  EXPECT_EQ(presenter.Setups.at(0).Result, 2);
}

TEST(SetupDialog, ScriptsAreUsedInOrderOnePerShow) {
  TScriptedPresenter presenter;
  presenter.ScriptSetup({testing::Select(4), testing::PressOK()});
  presenter.ScriptSetup({testing::Tick(), testing::CloseOther()});
  TSetDlg first;
  first.cbForce.Checked = false;
  EXPECT_EQ(first.ShowModal(), 1);
  TSetDlg second;
  second.cbForce.Checked = false;
  EXPECT_EQ(second.ShowModal(), 2);
  // Both scripts are used up by now, so this showing is confirmed at once and keeps the initial
  // index 3.
  TSetDlg third;
  EXPECT_EQ(third.ShowModal(), 1);
  ASSERT_EQ(presenter.Setups.size(), 3u);
  EXPECT_EQ(presenter.Setups[0].ItemIndexAfter, 4);
  EXPECT_TRUE(presenter.Setups[1].ForceAfter);
  EXPECT_EQ(presenter.Setups[2].ItemIndexAfter, 3);
}

TEST(SetupDialog, FailureToShowThrowsRuntimeError) {
  TScriptedPresenter presenter;
  presenter.ScriptSetup({testing::Fail()});
  TSetDlg dialog;
  EXPECT_THROW(dialog.ShowModal(), std::runtime_error);
  // A showing that fails leaves no entry.
  EXPECT_TRUE(presenter.Setups.empty());
}

TEST(SetupDialog, PresenterIsRestoredWhenTheScriptEnds) {
  TPresenter* platform = &CurrentPresenter();
  {
    // The inner block ends the presenter's life before the last check, which compares addresses to
    // show that the very same object is back.
    TScriptedPresenter presenter;
    EXPECT_EQ(&CurrentPresenter(), &presenter);
  }
  EXPECT_EQ(&CurrentPresenter(), platform);
}

}  // namespace
}  // namespace lintavor
