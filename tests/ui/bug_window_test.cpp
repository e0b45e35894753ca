// The bug report form and the message box in real windows on the test's own X server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/ui/opener_stand_in.h"
#include "tests/ui/window_harness.h"
#include "ui/bug.h"
#include "ui/fltk/fltk_widgets.h"
#include "ui/presenter.h"

namespace lintavor::testing {
namespace {

// Must equal the window's title in full, because WaitForWindow and WindowShown match the whole
// name.
constexpr const char* kCaption = "Bug alert!";
// Upper limit in seconds; the wait ends as soon as the window is found.
constexpr double kAppear = 10.0;
const std::string kVersion = "Lintavor version 0.8.2 (5/2002)";

struct TBox {
  int X = 0, Y = 0, W = 0, H = 0;
};

// The label showing text, in window coordinates; empty when there is none.
TBox LabelBox(Fl_Window& window, const std::string& text) {
  for (Fl_Widget* w : WidgetsUnder(window)) {
    auto* label = dynamic_cast<fltk::TFlLabel*>(w);
    if (label != nullptr && label->Text() == text) return {w->x(), w->y(), w->w(), w->h()};
  }
  return {};
}

// Relative to the window, as Click expects. The origin comes from the form's definition and not
// from the widget on screen, so a button shown well away from its defined place is missed by the
// click.
TPoint CloseCentre() {
  const TPoint p = WindowOrigin(BUGformDefinition(), "Close");
  return {p.X + 37, p.Y + 12};
}

TBUGform ReportingForm(std::vector<std::string> lines) {
  TBUGform form;
  form.lModule.Caption = kVersion;
  form.mBug.Lines = std::move(lines);
  return form;
}

TEST(BugWindow, ShowsVersionLineAndTheLinesInOrderAtItsPlaceAndCloseEndsIt) {
  TBUGform form = ReportingForm(
      {"where: Lintavor_MAIN_MODULE_FUNC", "part: Stripification", "error: Range check error"});
  // Filled in by the user's part and checked after the form has closed. ASSERT_NE inside the
  // lambda leaves only the lambda, so the checks below still run, then on these initial values.
  TBox version;
  std::vector<std::string> memo_lines;
  TGeometry shown{};
  const int result = WithUser([&] { return form.ShowModal(); },
                              [&] {
                                const TWindowId id = WaitForWindow(kCaption, kAppear);
                                ASSERT_NE(id, 0u);
                                shown = WindowGeometry(id);
                                // The widgets belong to the thread that runs the form, so they are
                                // read there, and copied, before Close takes the window away.
                                OnFormThread([&] {
                                  Fl_Window& window = *ShownWindow(kCaption);
                                  version = LabelBox(window, kVersion);
                                  for (Fl_Widget* w : WidgetsUnder(window)) {
                                    if (auto* memo = dynamic_cast<fltk::TFlMemo*>(w))
                                      memo_lines = memo->Lines();
                                  }
                                });
                                const TPoint close = CloseCentre();
                                Click(id, close.X, close.Y);
                              });
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(WindowShown(kCaption));
  // Written out as numbers and not taken from BUGformDefinition(), so a change to the form's place
  // or size shows up here.
  EXPECT_EQ(shown.X, 366);
  EXPECT_EQ(shown.Y, 164);
  EXPECT_EQ(shown.Width, 442);
  EXPECT_EQ(shown.Height, 362);
  // lModule keeps its left edge at 144 in Panel3 and widens to the right for a longer text.
  const TPoint lModule = WindowOrigin(BUGformDefinition(), "lModule");
  EXPECT_EQ(version.X, lModule.X);
  EXPECT_EQ(version.Y, lModule.Y);
  EXPECT_GT(version.W, 41);
  EXPECT_EQ(memo_lines,
            (std::vector<std::string>{"where: Lintavor_MAIN_MODULE_FUNC", "part: Stripification",
                                      "error: Range check error"}));
}

TEST(BugWindow, EachClickOnTheLinkRunsTheOpenerWithTheMailtoAddressAndTheFormStaysOpen) {
  TOpenerStandIn opener;
  TBUGform form = ReportingForm({"part: Data exchange"});
  TBox link;
  std::vector<std::string> after_first, after_second;
  bool open_after_clicks = false;
  const int result =
      WithUser([&] { return form.ShowModal(); },
               [&] {
                 const TWindowId id = WaitForWindow(kCaption, kAppear);
                 ASSERT_NE(id, 0u);
                 link = OnFormThread([] { return LabelBox(*ShownWindow(kCaption), "e-mail"); });
                 Click(id, link.X + link.W / 2, link.Y + link.H / 2);
                 // Waiting for the first call before clicking again keeps the two clicks apart.
                 // WaitForCalls gives the whole list so far, so the second result holds both
                 // calls.
                 after_first = opener.WaitForCalls(1, 5.0);
                 Click(id, link.X + link.W / 2, link.Y + link.H / 2);
                 after_second = opener.WaitForCalls(2, 5.0);
                 // Has to be read before the click on Close, which ends the form in any case.
                 open_after_clicks = WindowShown(kCaption);
                 const TPoint close = CloseCentre();
                 Click(id, close.X, close.Y);
               });
  const std::string call = std::string("1 mailto:") + ContactAddress;
  EXPECT_EQ(after_first, (std::vector<std::string>{call}));
  EXPECT_EQ(after_second, (std::vector<std::string>{call, call}));
  EXPECT_TRUE(open_after_clicks);
  EXPECT_EQ(result, 1);
}

TEST(BugWindow, TheLinkShowsTheHandCursorAndTheRestOfTheTextDoesNot) {
  TBUGform form = ReportingForm({"part: Data exchange"});
  TBox link;
  std::vector<unsigned long> over_text, over_link, back_over_text;
  WithUser([&] { return form.ShowModal(); },
           [&] {
             const TWindowId id = WaitForWindow(kCaption, kAppear);
             ASSERT_NE(id, 0u);
             link = OnFormThread([] { return LabelBox(*ShownWindow(kCaption), "e-mail"); });
             const int y = link.Y + link.H / 2;
             // The three points share the link's middle height: for a link at X 100 with W 40 they
             // lie at x 70, 120 and 170. The wait gives the form time to react to the pointer
             // before the cursor is read.
             const auto cursor_at = [&](int x) {
               MovePointer(id, x, y);
               WaitUntilDrawn();
               return ShownCursor();
             };
             over_text = cursor_at(link.X - 30);
             over_link = cursor_at(link.X + link.W / 2);
             back_over_text = cursor_at(link.X + link.W + 30);
             const TPoint close = CloseCentre();
             Click(id, close.X, close.Y);
           });
  // ShownCursor returns at least four numbers, so an empty vector means that the user's part
  // stopped before it got here.
  EXPECT_FALSE(over_link.empty());
  EXPECT_NE(over_link, over_text);
  EXPECT_EQ(back_over_text, over_text);
}

TEST(BugWindow, TheMemoCanBeEditedSelectedAndCopied) {
  TBUGform form = ReportingForm({"where: Lintavor_FREE_DATA", "part: Releasing"});
  const int result = WithUser([&] { return form.ShowModal(); },
                              [&] {
                                const TWindowId id = WaitForWindow(kCaption, kAppear);
                                ASSERT_NE(id, 0u);
                                const TPoint memo = WindowOrigin(BUGformDefinition(), "mBug");
                                // A click inside the memo puts the keyboard focus there; PressKeys
                                // and TypeText only give the focus to the window. ctrl+End then
                                // moves to the end of the last line, so " seen" extends "part:
                                // Releasing".
                                Click(id, memo.X + 200, memo.Y + 200);
                                PressKeys(id, {"ctrl+End"});
                                TypeText(id, " seen");
                                // Select all, copy, and paste the copy after a new line.
                                PressKeys(id, {"ctrl+a", "ctrl+c", "ctrl+End", "Return", "ctrl+v"});
                                WaitUntilDrawn();
                                const TPoint close = CloseCentre();
                                Click(id, close.X, close.Y);
                              });
  EXPECT_EQ(result, 1);
  // Read after ShowModal has returned, so this also checks that the edited text comes back into
  // the form's Lines.
  EXPECT_EQ(form.mBug.Lines,
            (std::vector<std::string>{"where: Lintavor_FREE_DATA", "part: Releasing seen",
                                      "where: Lintavor_FREE_DATA", "part: Releasing seen"}));
}

TEST(BugWindow, MessageBoxIsCentredAndOkOrCancelEndsIt) {
  for (const char* key : {"Return", "Escape"}) {
    TGeometry shown{};
    bool shown_error = false;
    const int result = WithUser(
        [&] {
          // ErrorBox gives no result, so the 0 returned here only shows that the call came back
          // after the key press.
          CurrentPresenter().ErrorBox("Error", "Memory error");
          return 0;
        },
        [&] {
          const TWindowId id = WaitForWindow("Error", kAppear);
          ASSERT_NE(id, 0u);
          shown_error = true;
          shown = WindowGeometry(id);
          PressKeys(id, {key});
        });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(shown_error);
    const TGeometry screen = ScreenGeometry();
    // Halving whole numbers can lose a pixel: a box 301 wide at X 361 has its middle at 361 + 150
    // = 511, while a screen of 1024 has 512.
    EXPECT_NEAR(shown.X + shown.Width / 2, screen.Width / 2, 1) << key;
    EXPECT_NEAR(shown.Y + shown.Height / 2, screen.Height / 2, 1) << key;
    // The box must be gone before the next key's turn, or the search by name could find the old
    // one.
    EXPECT_FALSE(WindowShown("Error"));
  }
}

}  // namespace
}  // namespace lintavor::testing
