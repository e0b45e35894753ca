// The forms with the keyboard alone, in real windows on the test's own X server: the form
// takes the focus when it appears, so the keys go straight to it; Enter and Space on the
// focused Close end the bug form; Tab and Shift+Tab go round each form's tab order and
// wrap at both ends; Enter confirms the setup dialog from any control, whose OK keeps its
// default frame; Escape and the close request leave the setup dialog open.
#include <gtest/gtest.h>

#include <FL/Fl_Button.H>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/ui/window_harness.h"
#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"
#include "ui/fltk/fltk_widgets.h"

namespace lintavor::testing {
namespace {

constexpr double kAppear = 10.0;
constexpr const char* kClosed = nullptr;
constexpr const char* kCloseRequest = "close request";

// One key (an xdotool name, or kCloseRequest) and the control that has the focus after
// it, by its caption ("mBug" for the memo); kClosed when the key ends the form.
struct TKeyStep {
  const char* Key;
  const char* FocusAfter;
};

struct TKeyCase {
  const char* Name;
  bool BugForm;  // else the setup dialog
  const char* FocusFirst;
  std::vector<TKeyStep> Steps;
};

std::ostream& operator<<(std::ostream& out, const TKeyCase& c) { return out << c.Name; }

const std::vector<TKeyCase>& KeyCases() {
  static const std::vector<TKeyCase> cases = {
      {"BugEnterOnClose", true, "Close", {{"Return", kClosed}}},
      {"BugKeypadEnterOnClose", true, "Close", {{"KP_Enter", kClosed}}},
      {"BugSpaceOnClose", true, "Close", {{"space", kClosed}}},
      {"BugTabWrapsForwards",
       true,
       "Close",
       {{"Tab", "mBug"}, {"Tab", "Close"}, {"Tab", "mBug"}, {"Tab", "Close"}, {"Return", kClosed}}},
      {"BugShiftTabWrapsBackwards",
       true,
       "Close",
       {{"shift+Tab", "mBug"},
        {"shift+Tab", "Close"},
        {"shift+Tab", "mBug"},
        {"shift+Tab", "Close"},
        {"space", kClosed}}},
      {"BugBackFromTheMemoEnterCloses",
       true,
       "Close",
       {{"Tab", "mBug"}, {"shift+Tab", "Close"}, {"KP_Enter", kClosed}}},
      {"SetupTabWrapsForwards",
       false,
       "LNLN",
       {{"Tab", "Force stripification"},
        {"Tab", "OK"},
        {"Tab", "LNLN"},
        {"Tab", "Force stripification"},
        {"Tab", "OK"},
        {"Return", kClosed}}},
      {"SetupShiftTabWrapsBackwards",
       false,
       "LNLN",
       {{"shift+Tab", "OK"},
        {"shift+Tab", "Force stripification"},
        {"shift+Tab", "LNLN"},
        {"shift+Tab", "OK"},
        {"Return", kClosed}}},
      {"SetupEnterFromTheMethod", false, "LNLN", {{"Return", kClosed}}},
      {"SetupEnterFromAnotherMethod", false, "LNLN", {{"Down", "LNLS"}, {"KP_Enter", kClosed}}},
      {"SetupEnterFromForce",
       false,
       "LNLN",
       {{"Tab", "Force stripification"}, {"Return", kClosed}}},
      {"SetupKeypadEnterFromForce",
       false,
       "LNLN",
       {{"shift+Tab", "OK"}, {"shift+Tab", "Force stripification"}, {"KP_Enter", kClosed}}},
      {"SetupEnterFromOk",
       false,
       "LNLN",
       {{"Tab", "Force stripification"}, {"Tab", "OK"}, {"Return", kClosed}}},
      {"SetupEscapeAndTheCloseRequestLeaveItOpen",
       false,
       "LNLN",
       {{"Escape", "LNLN"},
        {kCloseRequest, "LNLN"},
        {"Tab", "Force stripification"},
        {"Escape", "Force stripification"},
        {kCloseRequest, "Force stripification"},
        {"Return", kClosed}}},
  };
  return cases;
}

// On the form's thread: the caption of the widget that has the focus, "mBug" for the
// memo, "" for none.
std::string FocusedControl() {
  Fl_Widget* focus = Fl::focus();
  if (focus == nullptr) return "";
  if (dynamic_cast<fltk::TFlMemo*>(focus) != nullptr) return "mBug";
  return focus->label() != nullptr ? focus->label() : "?";
}

// The window that has the X keyboard focus.
TWindowId XFocus() {
  const TRunResult r = testing::Run({"xdotool", "getwindowfocus"});
  return r.ExitCode == 0 ? std::strtoul(r.Out.c_str(), nullptr, 10) : 0;
}

// A key as the keyboard sends it, to whichever window has the focus.
void Key(TWindowId id, const char* key) {
  if (key == kCloseRequest) {
    SendCloseRequest(id);
  } else {
    testing::Run({"xdotool", "key", key});
  }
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
                                ASSERT_TRUE(WaitFor([&] { return XFocus() == id; }, kAppear))
                                    << "the form has no focus";
                                WaitUntilDrawn();
                                focus_seen.push_back(OnFormThread(FocusedControl));
                                for (const TKeyStep& step : c.Steps) {
                                  Key(id, step.Key);
                                  if (step.FocusAfter == kClosed) {
                                    closed = WaitUntilGone(caption, kAppear);
                                    break;
                                  }
                                  WaitUntilDrawn();
                                  focus_seen.push_back(OnFormThread(FocusedControl));
                                  if (!c.BugForm) {
                                    EXPECT_TRUE(OkShowsItsDefaultFrame(id)) << "after " << step.Key;
                                  }
                                }
                              });
  std::vector<std::string> focus_wanted = {c.FocusFirst};
  for (const TKeyStep& step : c.Steps) {
    if (step.FocusAfter != kClosed) focus_wanted.push_back(step.FocusAfter);
  }
  EXPECT_EQ(focus_seen, focus_wanted);
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, 1);
  if (!c.BugForm) {
    EXPECT_EQ(setup.rgMethod.ItemIndex(),
              c.Name == std::string("SetupEnterFromAnotherMethod") ? 4 : 3);
    EXPECT_TRUE(setup.cbForce.Checked);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyboardWindow, ::testing::ValuesIn(KeyCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace lintavor::testing
