// The forms of lintavor.dll with the keyboard alone, keys typed as the keyboard does while
// the export runs its modal loop: Enter and Space on the focused Close end the bug form;
// Tab and Shift+Tab go round each form's tab order, out of the memo too, and wrap at both
// ends; Enter confirms the setup dialog from any control, whose OK keeps its default frame;
// Escape and the close commands leave the setup dialog open.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/module/host_records.h"
#include "tests/module/loaded_module.h"
#include "tests/windows/window_driver.h"

namespace lintavor::testing {
namespace {

// One key and the control that has the focus after it, by its text ("mBug" for the memo);
// null when the key ends the form. A key of 0 posts the close commands instead.
struct TKeyStep {
  WORD Key;
  bool Shift;
  bool Keypad;
  const char* FocusAfter;
};

struct TKeyCase {
  const char* Name;
  bool BugForm;  // else the setup dialog
  const char* FocusFirst;
  std::vector<TKeyStep> Steps;
};

std::ostream& operator<<(std::ostream& out, const TKeyCase& c) { return out << c.Name; }

constexpr const char* kClosed = nullptr;
constexpr WORD kCloseCommands = 0;

TKeyStep Key(WORD key, const char* focus_after) { return {key, false, false, focus_after}; }
TKeyStep ShiftKey(WORD key, const char* focus_after) { return {key, true, false, focus_after}; }
TKeyStep KeypadKey(WORD key, const char* focus_after) { return {key, false, true, focus_after}; }

const std::vector<TKeyCase>& KeyCases() {
  static const std::vector<TKeyCase> cases = {
      {"BugEnterOnClose", true, "Close", {Key(VK_RETURN, kClosed)}},
      {"BugKeypadEnterOnClose", true, "Close", {KeypadKey(VK_RETURN, kClosed)}},
      {"BugSpaceOnClose", true, "Close", {Key(VK_SPACE, kClosed)}},
      {"BugTabWrapsForwards",
       true,
       "Close",
       {Key(VK_TAB, "mBug"), Key(VK_TAB, "Close"), Key(VK_TAB, "mBug"), Key(VK_TAB, "Close"),
        Key(VK_RETURN, kClosed)}},
      {"BugShiftTabWrapsBackwards",
       true,
       "Close",
       {ShiftKey(VK_TAB, "mBug"), ShiftKey(VK_TAB, "Close"), ShiftKey(VK_TAB, "mBug"),
        ShiftKey(VK_TAB, "Close"), Key(VK_SPACE, kClosed)}},
      {"BugBackFromTheMemoEnterCloses",
       true,
       "Close",
       {Key(VK_TAB, "mBug"), ShiftKey(VK_TAB, "Close"), KeypadKey(VK_RETURN, kClosed)}},
      {"SetupTabWrapsForwards",
       false,
       "LNLN",
       {Key(VK_TAB, "Force stripification"), Key(VK_TAB, "OK"), Key(VK_TAB, "LNLN"),
        Key(VK_TAB, "Force stripification"), Key(VK_TAB, "OK"), Key(VK_RETURN, kClosed)}},
      {"SetupShiftTabWrapsBackwards",
       false,
       "LNLN",
       {ShiftKey(VK_TAB, "OK"), ShiftKey(VK_TAB, "Force stripification"), ShiftKey(VK_TAB, "LNLN"),
        ShiftKey(VK_TAB, "OK"), Key(VK_RETURN, kClosed)}},
      {"SetupEnterFromTheMethod", false, "LNLN", {Key(VK_RETURN, kClosed)}},
      {"SetupEnterFromAnotherMethod",
       false,
       "LNLN",
       {Key(VK_DOWN, "LNLS"), KeypadKey(VK_RETURN, kClosed)}},
      {"SetupEnterFromForce",
       false,
       "LNLN",
       {Key(VK_TAB, "Force stripification"), Key(VK_RETURN, kClosed)}},
      {"SetupKeypadEnterFromForce",
       false,
       "LNLN",
       {ShiftKey(VK_TAB, "OK"), ShiftKey(VK_TAB, "Force stripification"),
        KeypadKey(VK_RETURN, kClosed)}},
      {"SetupEnterFromOk",
       false,
       "LNLN",
       {Key(VK_TAB, "Force stripification"), Key(VK_TAB, "OK"), Key(VK_RETURN, kClosed)}},
      {"SetupEscapeAndTheCloseCommandsLeaveItOpen",
       false,
       "LNLN",
       {Key(VK_ESCAPE, "LNLN"), Key(kCloseCommands, "LNLN"), Key(VK_TAB, "Force stripification"),
        Key(VK_ESCAPE, "Force stripification"), Key(kCloseCommands, "Force stripification"),
        Key(VK_RETURN, kClosed)}},
  };
  return cases;
}

std::string NameOf(HWND control) {
  if (control == nullptr) return "";
  char cls[32] = {};
  GetClassNameA(control, cls, sizeof cls);
  return lstrcmpiA(cls, "Edit") == 0 ? "mBug" : TextOf(control);
}

bool ShowsDefaultFrame(HWND button) {
  return (GetWindowLongPtrA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

class DllKeyboard : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(DllKeyboard, KeysMoveTheFocusAndEndTheForm) {
  const TKeyCase& c = GetParam();
  const DWORD ui = GetCurrentThreadId();
  Module();
  THostInput input = MakeInput(MakeGrid2x2());
  THostBlock block = MakeBlockWithoutRecord();
  std::vector<std::string> seen;
  bool closed = false;
  std::string memo_before, memo_after;
  TSetupBlock* setup_result = nullptr;
  {
    TUser user([&] {
      HWND form = c.BugForm ? WaitForWindow("TBUGform", "Bug alert!")
                            : WaitForWindow("TSetDlg", "Stripification Setup");
      ASSERT_NE(form, nullptr);
      ASSERT_TRUE(
          WaitUntil([&] { return GetForegroundWindow() == form && FocusOf(ui) != nullptr; }));
      HWND memo = FindDescendant(form, "Edit", nullptr);
      HWND ok = FindDescendant(form, "Button", "OK");
      if (memo != nullptr) memo_before = memo_after = TextOf(memo);
      seen.push_back(NameOf(FocusOf(ui)));
      for (const TKeyStep& step : c.Steps) {
        if (step.Key == kCloseCommands) {
          PostMessageA(form, WM_CLOSE, 0, 0);
          PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
          TypeKey(step.Key, step.Shift, step.Keypad);
        }
        if (step.FocusAfter == kClosed) {
          closed = WaitUntilClosed(form);
          break;
        }
        WaitUntil([&] { return NameOf(FocusOf(ui)) == step.FocusAfter; });
        seen.push_back(NameOf(FocusOf(ui)));
        if (ok != nullptr) {
          EXPECT_TRUE(ShowsDefaultFrame(ok)) << "after " << seen.size() - 1 << " keys";
        }
        if (memo != nullptr) memo_after = TextOf(memo);
      }
    });
    if (c.BugForm) {
      EXPECT_EQ(Module().Main(block.Block, input.List, nullptr), nullptr);
    } else {
      setup_result = Module().Setup(nullptr);
    }
  }
  std::vector<std::string> wanted = {c.FocusFirst};
  for (const TKeyStep& step : c.Steps) {
    if (step.FocusAfter != kClosed) wanted.push_back(step.FocusAfter);
  }
  EXPECT_EQ(seen, wanted);
  EXPECT_TRUE(closed);
  if (c.BugForm) {
    // Tab moved the focus on instead of going into the text.
    EXPECT_EQ(memo_after, memo_before);
    EXPECT_EQ(Module().FreeData(nullptr), 0);
  } else {
    ASSERT_NE(setup_result, nullptr) << "OK did not confirm the dialog";
    const auto* record = reinterpret_cast<const unsigned char*>(setup_result->Data.get());
    EXPECT_EQ(record[0], 1);  // force stays ticked
    EXPECT_EQ(record[1], c.Name == std::string("SetupEnterFromAnotherMethod") ? 4 : 3);
    EXPECT_EQ(Module().FreeSetupData(setup_result), 0);
  }
  ReleaseInput(input);
  ReleaseBlock(block);
}

INSTANTIATE_TEST_SUITE_P(Cases, DllKeyboard, ::testing::ValuesIn(KeyCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace lintavor::testing
