// What the forms look like on the screen, read from their pixels. The two forms' pictures
// are pinned pixel for pixel to the reference pictures of the documentation
// (docs/setup-dialog-linux.png, docs/bug-form-linux.png); each test also leaves its picture
// in the build tree, to put there when the look changes on purpose.
#include <gtest/gtest.h>
#include <png.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/ui/window_harness.h"
#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"
#include "ui/fltk/fltk_widgets.h"
#include "ui/radio_layout.h"

namespace lintavor::testing {
namespace {

constexpr double kAppear = 10.0;
constexpr TPixel kFace{212, 208, 200};
constexpr TPixel kWhite{255, 255, 255};
constexpr TPixel kShadow{128, 128, 128};
constexpr TPixel kBlack{0, 0, 0};
constexpr TPixel kBlue{0, 0, 255};
constexpr TPixel kPictureGrey{191, 191, 191};

bool Dark(TPixel p) { return p.R < 96 && p.G < 96 && p.B < 96; }
bool Bluish(TPixel p) { return p.B > 180 && p.R < 150 && p.G < 150; }

std::string PicturePath(const char* name) { return std::string(LINTAVOR_PICTURE_DIR) + "/" + name; }

// The pixels of a PNG file; empty when it cannot be read.
TCapture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
  TCapture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    picture.Pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  }
  return picture;
}

// The window's pixels are those of the reference picture.
void ExpectLooksLikeReference(const TCapture& shown, const char* file) {
  const std::string reference = std::string(LINTAVOR_REFERENCE_DIR) + "/" + file;
  const TCapture wanted = ReadPng(reference);
  ASSERT_EQ(shown.Width, wanted.Width) << reference;
  ASSERT_EQ(shown.Height, wanted.Height) << reference;
  int differ = 0;
  for (int y = 0; y < shown.Height; ++y) {
    for (int x = 0; x < shown.Width; ++x) {
      if (shown.At(x, y) == wanted.At(x, y)) continue;
      if (differ++ == 0) {
        ADD_FAILURE() << "the window differs from " << reference << " first at " << x << "," << y
                      << "; as drawn: " << PicturePath(file);
      }
    }
  }
  EXPECT_EQ(differ, 0) << "pixels that differ from " << reference;
}

// Shows a form, lets it draw, hands its window to inspect on the form's thread, takes its
// picture and saves it, then ends it with a click at close.
template <typename Show>
TCapture Photograph(const char* caption, const char* file, Show show, TPoint close,
                    const std::function<void(Fl_Window&)>& inspect = {}) {
  TCapture capture;
  WithUser(show, [&] {
    const TWindowId id = WaitForWindow(caption, kAppear);
    ASSERT_NE(id, 0u);
    // The focused control's frame is part of the picture: it is drawn once the form has the
    // keyboard focus.
    ASSERT_TRUE(WaitFor([&] { return KeyboardFocus() == id; }, kAppear)) << "the form has no focus";
    WaitUntilDrawn();
    if (inspect) OnFormThread([&] { inspect(*ShownWindow(caption)); });
    capture = CaptureWindow(id);
    EXPECT_TRUE(SavePng(id, PicturePath(file)));
    Click(id, close.X, close.Y);
  });
  return capture;
}

TEST(FormPicture, SetupDialogHasItsBevelsColumnsFrameAndDefaultButton) {
  TSetDlg dialog;
  const TFormDef& form = SetDlgDefinition();
  const TPoint ok = WindowOrigin(form, "Button1");
  const TCapture c = Photograph("Stripification Setup", "setup-dialog-linux.png",
                                [&] { return dialog.ShowModal(); }, {ok.X + 40, ok.Y + 12});
  ASSERT_EQ(c.Width, 270);
  ASSERT_EQ(c.Height, 128);
  ExpectLooksLikeReference(c, "setup-dialog-linux.png");
  // Panel1's raised bevel at the window's edge, Panel2's lowered one 6 pixels in.
  EXPECT_EQ(c.At(0, 0), kWhite);
  EXPECT_EQ(c.At(269, 127), kShadow);
  EXPECT_EQ(c.At(3, 3), kFace);
  EXPECT_EQ(c.At(6, 6), kShadow);
  EXPECT_EQ(c.At(263, 121), kWhite);
  // The group box's etched frame: a dark line over a light one, half a text line down.
  const TPoint box = WindowOrigin(form, "GroupBox1");
  EXPECT_EQ(c.At(box.X + 100, box.Y + 5), kShadow);
  EXPECT_EQ(c.At(box.X + 100, box.Y + 6), kWhite);
  // The default button's black frame.
  EXPECT_EQ(c.At(ok.X, ok.Y + 10), kBlack);
  // Radio items in two columns filled column by column: a round mark at each item's left,
  // the dot of the selection in "LNLN" only.
  const TPoint group = WindowOrigin(form, "rgMethod");
  for (int i = 0; i < 5; ++i) {
    const TRect r = RadioItemRect(*form.Find("rgMethod"), form.Font.TextHeight, i);
    EXPECT_EQ(r.Left, i < 3 ? 8 : 123) << i;
    int dark = 0;
    for (int y = r.Top; y < r.Top + r.Height; ++y) {
      for (int x = r.Left; x < r.Left + 14; ++x) dark += Dark(c.At(group.X + x, group.Y + y));
    }
    EXPECT_GT(dark, 8) << "no mark at item " << i;
  }
}

TEST(FormPicture, BugFormShowsTheLinkOverItsWordAndTheBeetleOnThePanel) {
  TBUGform form;
  form.lModule.Caption = "Lintavor version 0.8.2 (5/2002)";
  form.mBug.Lines = {"where: Lintavor_MAIN_MODULE_FUNC", "part: Stripification",
                     "error: Access violation at address 00000004"};
  int lx = 0, ly = 0, lw = 0, lh = 0;
  const TPoint close = WindowOrigin(BUGformDefinition(), "Close");
  const TCapture c = Photograph(
      "Bug alert!", "bug-form-linux.png", [&] { return form.ShowModal(); },
      {close.X + 37, close.Y + 12},
      [&](Fl_Window& window) {
        for (Fl_Widget* w : WidgetsUnder(window)) {
          auto* label = dynamic_cast<fltk::TFlLabel*>(w);
          if (label != nullptr && label->Text() == "e-mail") {
            lx = w->x(), ly = w->y(), lw = w->w(), lh = w->h();
          }
        }
      });
  ASSERT_EQ(c.Width, 442);
  ASSERT_EQ(c.Height, 362);
  ASSERT_GT(lw, 0);
  ExpectLooksLikeReference(c, "bug-form-linux.png");

  // "e-mail" in blue, with an underline, and no black of Label2's own word showing
  // inside it or in the blanks on either side.
  int blue = 0;
  bool underline = false;
  for (int y = ly; y < ly + lh; ++y) {
    int row = 0;
    for (int x = lx; x < lx + lw; ++x) {
      blue += Bluish(c.At(x, y));
      row += c.At(x, y) == kBlue;
      EXPECT_FALSE(Dark(c.At(x, y))) << "black at " << x << "," << y;
    }
    underline = underline || row >= lw - 1;
  }
  EXPECT_GT(blue, 30);
  EXPECT_TRUE(underline);
  for (int y = ly; y < ly + lh; ++y) {
    for (const int x : {lx - 2, lx - 1, lx + lw, lx + lw + 1}) {
      EXPECT_FALSE(Dark(c.At(x, y))) << "Label2's word shows at " << x << "," << y;
    }
  }

  // The beetle: blue, red and black on the panel's own colour, its grey left out.
  const TPoint image = WindowOrigin(BUGformDefinition(), "Image1");
  int red = 0, blue_ink = 0, black = 0, grey = 0;
  for (int y = image.Y; y < image.Y + 80; ++y) {
    for (int x = image.X; x < image.X + 84; ++x) {
      const TPixel p = c.At(x, y);
      red += p.R > 200 && p.G < 80 && p.B < 80;
      blue_ink += p.B > 180 && p.R < 80;
      black += p == kBlack;
      grey += p == kPictureGrey;
    }
  }
  EXPECT_EQ(c.At(image.X, image.Y + 79), kFace);
  EXPECT_EQ(grey, 0);
  EXPECT_GT(red, 500);
  EXPECT_GT(blue_ink, 50);
  EXPECT_GT(black, 300);
}

TEST(FormPicture, TheMemoWrapsLongLinesAndShowsNoScrollBars) {
  TBUGform form;
  form.mBug.Lines = {
      "a line long enough to need a second row in the memo, since it runs on "
      "well past the right edge of the window"};
  for (int i = 0; i < 40; ++i) form.mBug.Lines.push_back("line " + std::to_string(i));
  const TPoint close = WindowOrigin(BUGformDefinition(), "Close");
  const TCapture c = Photograph("Bug alert!", "bug-form-many-lines.png",
                                [&] { return form.ShowModal(); }, {close.X + 37, close.Y + 12});
  const TPoint memo = WindowOrigin(BUGformDefinition(), "mBug");
  // The second text row holds the rest of the first line.
  int second_row_ink = 0;
  for (int y = memo.Y + 4 + 13; y < memo.Y + 4 + 26; ++y) {
    for (int x = memo.X + 4; x < memo.X + 200; ++x) second_row_ink += Dark(c.At(x, y));
  }
  EXPECT_GT(second_row_ink, 20);
  // Where a vertical scroll bar would stand, the memo is white below the wrapped line down
  // to its bottom, although the text runs on below it.
  for (int y = memo.Y + 4 + 26; y < memo.Y + 248 - 3; ++y) {
    for (int x = memo.X + 416 - 16; x < memo.X + 416 - 3; ++x) {
      ASSERT_EQ(c.At(x, y), kWhite) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace lintavor::testing
