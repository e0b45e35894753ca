// The forms with the keyboard alone (tests/ui/key_cases.h), in real windows on the test's
// own X server, whose OK keeps its default frame throughout.
#include <gtest/gtest.h>

#include <FL/Fl_Button.H>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/ui/key_cases.h"
#include "tests/ui/window_harness.h"
#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"
#include "ui/fltk/fltk_widgets.h"

namespace lintavor::testing {
namespace {

constexpr double kAppear = 10.0;

// A key as the keyboard sends it, to whichever window has the focus, or the window
// manager's close request.
void Press(TWindowId id, TKey key) {
  const char* name = "";
  switch (key) {
    case TKey::Enter:
      name = "Return";
      break;
    case TKey::KeypadEnter:
      name = "KP_Enter";
      break;
    case TKey::Space:
      name = "space";
      break;
    case TKey::Tab:
      name = "Tab";
      break;
    case TKey::ShiftTab:
      name = "shift+Tab";
      break;
    case TKey::Down:
      name = "Down";
      break;
    case TKey::Escape:
      name = "Escape";
      break;
    case TKey::CloseRequest:
      SendCloseRequest(id);
      return;
  }
  testing::Run({"xdotool", "key", name});
}

// On the form's thread: the caption of the widget that has the focus, "mBug" for the
// memo, "" for none.
std::string FocusedControl() {
  Fl_Widget* focus = Fl::focus();
  if (focus == nullptr) return "";
  if (dynamic_cast<fltk::TFlMemo*>(focus) != nullptr) return "mBug";
  return focus->label() != nullptr ? focus->label() : "?";
}

bool OkShowsItsDefaultFrame(TWindowId id) {
  const TPoint ok = WindowOrigin(SetDlgDefinition(), "Button1");
  const TComponentDef& def = *SetDlgDefinition().Find("Button1");
  const TCapture c = CaptureWindow(id);
  constexpr TPixel kBlack{0, 0, 0};
  return c.At(ok.X, ok.Y + def.Height / 2) == kBlack &&
         c.At(ok.X + def.Width - 1, ok.Y + def.Height / 2) == kBlack &&
         c.At(ok.X + def.Width / 2, ok.Y) == kBlack &&
         c.At(ok.X + def.Width / 2, ok.Y + def.Height - 1) == kBlack;
}

class KeyboardWindow : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(KeyboardWindow, KeysMoveTheFocusAndEndTheForm) {
  const TKeyCase& c = GetParam();
  const char* caption = c.BugForm ? "Bug alert!" : "Stripification Setup";
  TBUGform bug;
  bug.mBug.Lines = {"where: Lintavor_MAIN_MODULE_FUNC", "part: Stripification"};
  TSetDlg setup;
  // The pointer stays off the form: keys reach it only through the focus it takes.
  testing::Run({"xdotool", "mousemove", "0", "0"});
  std::vector<std::string> focus_seen;
  bool closed = false;
  const int result = WithUser([&] { return c.BugForm ? bug.ShowModal() : setup.ShowModal(); },
                              [&] {
                                const TWindowId id = WaitForWindow(caption, kAppear);
                                ASSERT_NE(id, 0u);
                                ASSERT_TRUE(WaitFor([&] { return KeyboardFocus() == id; }, kAppear))
                                    << "the form has no focus";
                                WaitUntilDrawn();
                                focus_seen.push_back(OnFormThread(FocusedControl));
                                for (const TKeyStep& step : c.Steps) {
                                  Press(id, step.Key);
                                  if (step.FocusAfter == kClosed) {
                                    closed = WaitUntilGone(caption, kAppear);
                                    break;
                                  }
                                  WaitUntilDrawn();
                                  focus_seen.push_back(OnFormThread(FocusedControl));
                                  if (!c.BugForm) {
                                    EXPECT_TRUE(OkShowsItsDefaultFrame(id))
                                        << "after " << focus_seen.size() - 1 << " keys";
                                  }
                                }
                              });
  EXPECT_EQ(focus_seen, FocusWanted(c));
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, 1);
  if (!c.BugForm) {
    EXPECT_EQ(setup.rgMethod.ItemIndex(), c.MethodAfter);
    EXPECT_TRUE(setup.cbForce.Checked);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardWindow, ::testing::ValuesIn(KeyCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace lintavor::testing
