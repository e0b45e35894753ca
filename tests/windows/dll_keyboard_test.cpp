// The forms of lintavor.dll with the keyboard alone (tests/ui/key_cases.h), keys typed as
// the keyboard does while the export runs its modal loop; OK keeps its default frame
// throughout, and Tab leaves the memo's text as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/module/host_records.h"
#include "tests/module/loaded_module.h"
#include "tests/ui/key_cases.h"
#include "tests/windows/window_driver.h"

namespace lintavor::testing {
namespace {

// A key as the keyboard types it, or the close commands (WM_CLOSE, then the system menu's
// Close) posted to the form.
void Press(HWND form, TKey key) {
  switch (key) {
    case TKey::Enter:
      TypeKey(VK_RETURN, false, false);
      break;
    case TKey::KeypadEnter:
      TypeKey(VK_RETURN, false, true);
      break;
    case TKey::Space:
      TypeKey(VK_SPACE, false, false);
      break;
    case TKey::Tab:
      TypeKey(VK_TAB, false, false);
      break;
    case TKey::ShiftTab:
      TypeKey(VK_TAB, true, false);
      break;
    case TKey::Down:
      TypeKey(VK_DOWN, false, false);
      break;
    case TKey::Escape:
      TypeKey(VK_ESCAPE, false, false);
      break;
    case TKey::CloseRequest:
      PostMessageA(form, WM_CLOSE, 0, 0);
      PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
  }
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
        Press(form, step.Key);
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
  EXPECT_EQ(seen, FocusWanted(c));
  EXPECT_TRUE(closed);
  if (c.BugForm) {
    // Tab moved the focus on instead of going into the text.
    EXPECT_EQ(memo_after, memo_before);
    EXPECT_EQ(Module().FreeData(nullptr), 0);
  } else {
    ASSERT_NE(setup_result, nullptr) << "OK did not confirm the dialog";
    const auto* record = reinterpret_cast<const unsigned char*>(setup_result->Data.get());
    EXPECT_EQ(record[0], 1);  // force stays ticked
    EXPECT_EQ(record[1], c.MethodAfter);
    EXPECT_EQ(Module().FreeSetupData(setup_result), 0);
  }
  ReleaseInput(input);
  ReleaseBlock(block);
}

INSTANTIATE_TEST_SUITE_P(Cases, DllKeyboard, ::testing::ValuesIn(KeyCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace lintavor::testing
