// The setup dialog in a real window on the test's own X server.
#include <gtest/gtest.h>

#include <FL/Fl_Button.H>

#include <string>

#include "tests/support/x_session.h"
#include "tests/ui/window_harness.h"
#include "ui/Lintavor_SetupDlg.h"
#include "ui/radio_layout.h"

namespace lintavor::testing {
namespace {

// Plays the user of the modal setup dialog with real clicks and key presses, then checks what it
// hands back: the result of ShowModal, the selected method index and the state of the force box.
// Each test gives WithUser two callables, one that shows the dialog and one that acts on it. The
// second waits for the window by its caption before it sends anything, since input needs the
// window's id. What the dialog object holds is checked after WithUser has returned; FLTK widgets
// are touched only inside OnFormThread while the form is up.
constexpr const char* kCaption = "Stripification Setup";
constexpr double kAppear = 10.0;

// The centre of radio item index in window coordinates.
TPoint RadioItemCentre(int index) {
  const TFormDef& form = SetDlgDefinition();
  const TPoint group = WindowOrigin(form, "rgMethod");
  const TRect item = RadioItemRect(*form.Find("rgMethod"), form.Font.TextHeight, index);
  return {group.X + item.Left + 6, group.Y + item.Top + item.Height / 2};
}

// Aims at the tick mark in the same way, 6 pixels from the left edge and half way down, not at the
// middle of the caption.
TPoint CheckBoxCentre() {
  const TPoint box = WindowOrigin(SetDlgDefinition(), "cbForce");
  return {box.X + 6, box.Y + SetDlgDefinition().Find("cbForce")->Height / 2};
}

TEST(SetupWindow, AppearsCentredWithItsCaptionAndSizeAndEnterClosesWithOk) {
  // Moved away while shown, the dialog is centred again the next time.
  for (int show = 0; show < 2; ++show) {
    // A new dialog each round, so the defaults checked below cannot be left over from the round
    // before.
    TSetDlg dialog;
    TGeometry shown{};
    const int result = WithUser(
        [&] { return dialog.ShowModal(); },
        [&] {
          const TWindowId id = WaitForWindow(kCaption, kAppear);
          // A failed ASSERT inside the lambda leaves only the lambda; the checks after WithUser
          // still run.
          ASSERT_NE(id, 0u);
          // Read before the move below, or the centring checks would see 10,20.
          shown = WindowGeometry(id);
          // With --sync xdotool waits until the window has really moved, so Enter cannot overtake
          // the move.
          testing::Run({"xdotool", "windowmove", "--sync", std::to_string(id), "10", "20"});
          PressKeys(id, {"Return"});
        });
    EXPECT_EQ(result, 1);
    const TGeometry screen = ScreenGeometry();
    EXPECT_EQ(shown.Width, 270);
    EXPECT_EQ(shown.Height, 128);
    // Integer division: a screen 1024 wide would give (1024 - 270) / 2 = 377.
    EXPECT_EQ(shown.X, (screen.Width - 270) / 2);
    EXPECT_EQ(shown.Y, (screen.Height - 128) / 2);
    // The call returned only after the window had gone.
    EXPECT_FALSE(WindowShown(kCaption));
    // Nobody touched the controls, so these are the dialog's own defaults: item 3 and a ticked
    // box.
    EXPECT_EQ(dialog.rgMethod.ItemIndex(), 3);
    EXPECT_TRUE(dialog.cbForce.Checked);
  }
}

TEST(SetupWindow, ShowsThePresetAndOkAtOnceReadsItBack) {
  TSetDlg dialog;
  // Both values differ from the defaults, 3 and ticked, so a preset that was ignored would show.
  dialog.rgMethod.SetItemIndex(2);
  dialog.cbForce.Checked = false;
  // Neither start value can pass the checks below, so a widget that is not found fails the test.
  int shown_index = -2;
  int shown_force = -1;
  const int result = WithUser(
      [&] { return dialog.ShowModal(); },
      [&] {
        const TWindowId id = WaitForWindow(kCaption, kAppear);
        ASSERT_NE(id, 0u);
        OnFormThread([&] {
          Fl_Window& window = *ShownWindow(kCaption);
          int items = 0;
          for (Fl_Widget* w : WidgetsUnder(window)) {
            auto* button = dynamic_cast<Fl_Button*>(w);
            // Skips the check box and OK, so items counts radio buttons alone. With the third one
            // set, two have been counted before it and shown_index becomes 2.
            if (button == nullptr || button->type() != FL_RADIO_BUTTON) continue;
            if (button->value() != 0) shown_index = items;
            ++items;
          }
          for (Fl_Widget* w : WidgetsUnder(window)) {
            // The null test comes first because a std::string must not be built from a null label.
            if (w->label() != nullptr && std::string(w->label()) == "Force stripification") {
              shown_force = static_cast<Fl_Button*>(w)->value();
            }
          }
        });
        PressKeys(id, {"Return"});
      });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown_index, 2);
  EXPECT_EQ(shown_force, 0);
  EXPECT_EQ(dialog.rgMethod.ItemIndex(), 2);
  EXPECT_FALSE(dialog.cbForce.Checked);
}

TEST(SetupWindow, EndingAnyOtherWayGivesTwo) {
  TSetDlg dialog;
  // Once the user has seen it, the window is taken down without its OK button, as when its
  // toolkit closes it.
  const int result = WithUser([&] { return dialog.ShowModal(); },
                              [&] {
                                EXPECT_NE(WaitForWindow(kCaption, kAppear), 0u);
                                OnFormThread([] {
                                  // Hiding the window ends the dialog without OK's callback, hence
                                  // 2 and not 1 below. The lookup is tested for null in case the
                                  // window never appeared.
                                  if (Fl_Window* window = ShownWindow(kCaption)) window->hide();
                                });
                              });
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(WindowShown(kCaption));
}

TEST(SetupWindow, ClicksSelectAnItemAndUntickTheBoxThenOkConfirms) {
  TSetDlg dialog;
  const int result = WithUser([&] { return dialog.ShowModal(); },
                              [&] {
                                const TWindowId id = WaitForWindow(kCaption, kAppear);
                                ASSERT_NE(id, 0u);
                                const TPoint item = RadioItemCentre(1);
                                Click(id, item.X, item.Y);
                                const TPoint box = CheckBoxCentre();
                                // The box starts ticked, so a single click unticks it.
                                Click(id, box.X, box.Y);
                                PressKeys(id, {"Return"});
                              });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dialog.rgMethod.ItemIndex(), 1);
  EXPECT_FALSE(dialog.cbForce.Checked);
}

// The keyboard alone: the focus starts on the selected item, an arrow selects the item
// before it, Tab moves on to the box (Space unticks it) and to OK (Space presses it).
TEST(SetupWindow, KeyboardFollowsTheTabOrderMethodForceOk) {
  TSetDlg dialog;
  const int result = WithUser([&] { return dialog.ShowModal(); },
                              [&] {
                                const TWindowId id = WaitForWindow(kCaption, kAppear);
                                ASSERT_NE(id, 0u);
                                // Up goes from the default item 3, at the top of the second
                                // column, to item 2, at the foot of the first.
                                PressKeys(id, {"Up", "Tab", "space", "Tab", "space"});
                              });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dialog.rgMethod.ItemIndex(), 2);
  EXPECT_FALSE(dialog.cbForce.Checked);
}

TEST(SetupWindow, EveryItemIsSelectableByAClickInItsColumn) {
  // Items 0 to 2 are in the first column, 3 and 4 in the second. Item 3 is already selected, and
  // clicking it must leave it so.
  for (int index = 0; index < 5; ++index) {
    TSetDlg dialog;
    const int result = WithUser([&] { return dialog.ShowModal(); },
                                [&] {
                                  const TWindowId id = WaitForWindow(kCaption, kAppear);
                                  ASSERT_NE(id, 0u);
                                  const TPoint item = RadioItemCentre(index);
                                  Click(id, item.X, item.Y);
                                  const TPoint ok = WindowOrigin(SetDlgDefinition(), "Button1");
                                  Click(id, ok.X + 40, ok.Y + 12);
                                });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.rgMethod.ItemIndex(), index);
  }
}

TEST(SetupWindow, PresetWithNoItemShowsNoneUntilOneIsClicked) {
  // -1 stands for no click at all, and is also the index expected back then: the preset of -3
  // reads back as -1.
  for (const int clicked : {-1, 4}) {
    TSetDlg dialog;
    dialog.rgMethod.SetItemIndex(-3);
    const int result = WithUser([&] { return dialog.ShowModal(); },
                                [&] {
                                  const TWindowId id = WaitForWindow(kCaption, kAppear);
                                  ASSERT_NE(id, 0u);
                                  if (clicked >= 0) {
                                    const TPoint item = RadioItemCentre(clicked);
                                    Click(id, item.X, item.Y);
                                  }
                                  PressKeys(id, {"Return"});
                                });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.rgMethod.ItemIndex(), clicked);
  }
}

}  // namespace
}  // namespace lintavor::testing
