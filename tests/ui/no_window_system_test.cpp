// The platform's presenter where no X display can be opened: the setup dialog cannot be
// shown, the bug form and the message box fall back to standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/ui/opener_stand_in.h"
#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"
#include "ui/presenter.h"

namespace lintavor {
namespace {

// DISPLAY stays unset for the rest of the process, as no teardown puts it back.
class NoWindowSystem : public ::testing::Test {
 protected:
  // Xlib finds no display without DISPLAY.
  void SetUp() override { unsetenv("DISPLAY"); }
};

TEST_F(NoWindowSystem, SetupDialogThrowsRuntimeErrorAndKeepsItsState) {
  TSetDlg dialog;
  // Index 1 differs from the 3 a new dialog starts with, so reading 1 back shows that the failed
  // call left the preset alone.
  dialog.rgMethod.SetItemIndex(1);
  EXPECT_THROW(dialog.ShowModal(), std::runtime_error);
  EXPECT_EQ(dialog.rgMethod.ItemIndex(), 1);
  EXPECT_TRUE(dialog.cbForce.Checked);
}

// The memo's lines come last, after the form's own captions, and the result 1 is the one a form
// closed by its button gives.
TEST_F(NoWindowSystem, BugFormGoesToStandardErrorAndReturnsOne) {
  TBUGform form;
  form.lModule.Caption = "Lintavor version 0.8.2 (5/2002)";
  form.mBug.Lines = {"where: Lintavor_MAIN_MODULE_FUNC", "part: Data exchange", "third"};
  ::testing::internal::CaptureStderr();
  const int result = form.ShowModal();
  // Fetching the text also ends the capture, so it comes before the checks, whose own failure
  // messages then reach the real standard error.
  const std::string text = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text,
            "Bug alert!\n"
            "There's probably a bug in module:\n"
            "Lintavor version 0.8.2 (5/2002)\n"
            "Please send an e-mail to stripification-bugs@example.org with the bug description "
            "and, Orvu scheme, and input data, if possible.\n"
            "where: Lintavor_MAIN_MODULE_FUNC\n"
            "part: Data exchange\n"
            "third\n");
}

// The text must stop right after "if possible.", which shows that an empty memo adds no blank
// line.
TEST_F(NoWindowSystem, UntouchedBugFormShowsModuleAndNoLines) {
  TBUGform form;
  ::testing::internal::CaptureStderr();
  form.ShowModal();
  const std::string text = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(text.starts_with("Bug alert!\nThere's probably a bug in module:\nmodule\n"));
  EXPECT_TRUE(text.ends_with("if possible.\n"));
}

TEST_F(NoWindowSystem, MemoryErrorBoxFallsBackToALineOnStandardError) {
  ::testing::internal::CaptureStderr();
  // With no scripted presenter alive, this is the platform's own presenter.
  CurrentPresenter().ErrorBox("Error", "Memory error");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: Memory error\n");
}

TEST_F(NoWindowSystem, LinkClickStillHandsTheMailtoAddressToTheOpenerAsOneArgument) {
  // Must exist before the click, as the opener is found through PATH at that time.
  testing::TOpenerStandIn opener;
  TBUGform form;
  form.Label4Click();
  // The leading 1 is the script's argument count: an address split in two would be recorded with a
  // 2.
  const std::string call = std::string("1 mailto:") + ContactAddress;
  EXPECT_EQ(opener.WaitForCalls(1, 5.0), (std::vector<std::string>{call}));
}

}  // namespace
}  // namespace lintavor
