// The two forms' definitions: the settings and components that the windows are made from.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/methods.h"
#include "ui/Lintavor_SetupDlg.h"
#include "ui/beetle.h"
#include "ui/bug.h"
#include "ui/radio_layout.h"

namespace lintavor {
namespace {

// Keeps the definition's order, so comparing the result checks the order of the components as well
// as their presence.
std::vector<std::string> Names(const TFormDef& form) {
  std::vector<std::string> names;
  for (const TComponentDef& c : form.Components) names.push_back(c.Name);
  return names;
}

TEST(FormDefinition, SetupDialogSettings) {
  const TFormDef& f = SetDlgDefinition();
  // The STREQ checks compare the characters; EXPECT_EQ on two C strings would compare their
  // addresses.
  EXPECT_STREQ(f.Resource, "TSETDLG");
  EXPECT_STREQ(f.ObjectName, "SetDlg");
  EXPECT_STREQ(f.Caption, "Stripification Setup");
  EXPECT_EQ(f.ClientWidth, 270);
  EXPECT_EQ(f.ClientHeight, 128);
  EXPECT_EQ(f.BorderStyle, bsSingle);
  EXPECT_FALSE(f.BorderIcons);
  EXPECT_EQ(f.Position, poScreenCenter);
  EXPECT_STREQ(f.FontName, "MS Sans Serif");
  EXPECT_EQ(f.FontPoints, 8);
  EXPECT_EQ(f.FontHeight, 11);
  EXPECT_EQ(Names(f), (std::vector<std::string>{"Panel1", "Panel2", "rgMethod", "GroupBox1",
                                                "cbForce", "Button1"}));
}

TEST(FormDefinition, BugFormSettings) {
  const TFormDef& f = BUGformDefinition();
  EXPECT_STREQ(f.Resource, "TBUGFORM");
  EXPECT_STREQ(f.ObjectName, "BUGform");
  EXPECT_STREQ(f.Caption, "Bug alert!");
  EXPECT_EQ(f.ClientWidth, 442);
  EXPECT_EQ(f.ClientHeight, 362);
  EXPECT_EQ(f.BorderStyle, bsToolWindow);
  EXPECT_FALSE(f.BorderIcons);
  EXPECT_EQ(f.Position, poDesigned);
  // The place is checked for this form because it is shown as designed; the setup dialog is
  // centred on the screen instead.
  EXPECT_EQ(f.Left, 366);
  EXPECT_EQ(f.Top, 164);
  EXPECT_EQ(Names(f),
            (std::vector<std::string>{"Panel1", "Panel2", "Panel3", "Image1", "Label1", "lModule",
                                      "Label2", "Label3", "Label4", "Close", "Panel4", "mBug"}));
}

struct TextCase {
  // A pointer to the function that gives the definition, so the form is fetched when the test runs
  // and not when the parameters are listed.
  const TFormDef& (*Form)();
  const char* Name;
  const char* Caption;
};

class FormText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FormText, CaptionIsExactlyAsDesigned) {
  const TComponentDef* c = GetParam().Form().Find(GetParam().Name);
  ASSERT_NE(c, nullptr);
  // With a std::string on one side the captions are compared as text. The match is exact, so the
  // trailing spaces of Label2 and Label3 count too.
  EXPECT_EQ(std::string(c->Caption), GetParam().Caption);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, FormText,
    ::testing::Values(TextCase{SetDlgDefinition, "Panel1", "Panel1"},
                      TextCase{SetDlgDefinition, "Panel2", ""},
                      TextCase{SetDlgDefinition, "rgMethod", "Strpification method"},
                      TextCase{SetDlgDefinition, "GroupBox1", ""},
                      TextCase{SetDlgDefinition, "cbForce", "Force stripification"},
                      TextCase{SetDlgDefinition, "Button1", "OK"},
                      TextCase{BUGformDefinition, "Panel1", "Panel1"},
                      TextCase{BUGformDefinition, "Label1", "There's probably a bug in module:"},
                      TextCase{BUGformDefinition, "lModule", "module"},
                      TextCase{BUGformDefinition, "Label2",
                               "Please send an e-mail with the bug description and, Orvu scheme, "},
                      TextCase{BUGformDefinition, "Label3", "and input data, if possible. "},
                      TextCase{BUGformDefinition, "Label4", "e-mail"},
                      TextCase{BUGformDefinition, "Close", "Close"},
                      TextCase{BUGformDefinition, "Panel4", "Panel4"}));

struct PlaceCase {
  const TFormDef& (*Form)();
  const char* Name;
  // Null for a component that lies directly on the form. Left and Top count from this parent, not
  // from the window.
  const char* Parent;
  int Left, Top, Width, Height;
  TAlign Align;
  int TabOrder;
};

class FormPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(FormPlace, ComponentSitsWhereDesigned) {
  const PlaceCase& p = GetParam();
  const TComponentDef* c = p.Form().Find(p.Name);
  ASSERT_NE(c, nullptr);
  // Both null parents become empty strings first, since a std::string must not be made from a null
  // pointer.
  EXPECT_EQ(c->Parent == nullptr ? std::string() : std::string(c->Parent),
            p.Parent == nullptr ? std::string() : std::string(p.Parent));
  EXPECT_EQ(c->Left, p.Left);
  EXPECT_EQ(c->Top, p.Top);
  EXPECT_EQ(c->Width, p.Width);
  EXPECT_EQ(c->Height, p.Height);
  EXPECT_EQ(c->Align, p.Align);
  EXPECT_EQ(c->TabOrder, p.TabOrder);
}

// Places are relative to the parent, so a position in the window is a sum along the chain. Button1
// of the setup dialog lies at 0 + 6 + 8 + 137 = 151 from the left and 0 + 6 + 64 + 12 = 82 from
// the top.
INSTANTIATE_TEST_SUITE_P(
    Places, FormPlace,
    ::testing::Values(
        PlaceCase{SetDlgDefinition, "Panel1", nullptr, 0, 0, 270, 128, alClient, 0},
        PlaceCase{SetDlgDefinition, "Panel2", "Panel1", 6, 6, 258, 116, alClient, 0},
        PlaceCase{SetDlgDefinition, "rgMethod", "Panel2", 8, 1, 241, 64, alNone, 0},
        PlaceCase{SetDlgDefinition, "GroupBox1", "Panel2", 8, 64, 241, 44, alNone, 1},
        PlaceCase{SetDlgDefinition, "cbForce", "GroupBox1", 8, 16, 113, 17, alNone, 0},
        PlaceCase{SetDlgDefinition, "Button1", "GroupBox1", 137, 12, 97, 25, alNone, 1},
        PlaceCase{BUGformDefinition, "Panel1", nullptr, 0, 0, 442, 362, alClient, 0},
        PlaceCase{BUGformDefinition, "Panel2", "Panel1", 6, 6, 430, 350, alClient, 0},
        PlaceCase{BUGformDefinition, "Panel3", "Panel2", 1, 1, 428, 88, alTop, 0},
        PlaceCase{BUGformDefinition, "Image1", "Panel3", 4, 4, 84, 80, alNone, 0},
        PlaceCase{BUGformDefinition, "Label1", "Panel3", 96, 8, 193, 13, alNone, 0},
        PlaceCase{BUGformDefinition, "lModule", "Panel3", 144, 24, 41, 13, alNone, 0},
        PlaceCase{BUGformDefinition, "Label2", "Panel3", 96, 40, 314, 13, alNone, 0},
        PlaceCase{BUGformDefinition, "Label3", "Panel3", 96, 56, 126, 13, alNone, 0},
        PlaceCase{BUGformDefinition, "Label4", "Panel3", 172, 40, 27, 13, alNone, 0},
        PlaceCase{BUGformDefinition, "Close", "Panel3", 344, 8, 75, 25, alNone, 0},
        PlaceCase{BUGformDefinition, "Panel4", "Panel2", 1, 89, 428, 260, alClient, 1},
        PlaceCase{BUGformDefinition, "mBug", "Panel4", 6, 6, 416, 248, alClient, 0}));

// An aligned component fills its parent's client area (the parent's rectangle inside its
// bevel and border width): the whole of it, or its top.
TEST(FormDefinition, AlignedComponentsFillTheirParentsClientArea) {
  for (const TFormDef* f : {&SetDlgDefinition(), &BUGformDefinition()}) {
    for (const TComponentDef& c : f->Components) {
      // Components without alignment keep their designed place, which the parent's size does not
      // determine.
      if (c.Align == alNone) continue;
      // Without a parent the area to fill is the form's whole client area, as for Panel1.
      int left = 0, top = 0, width = f->ClientWidth, height = f->ClientHeight;
      if (c.Parent != nullptr) {
        const TComponentDef& p = *f->Find(c.Parent);
        // The border is counted on every side, the bevel only when there is one. Panel1 of the
        // setup dialog has a border of 5 and a bevel of 1, so Panel2 starts at 6 and measures 270
        // - 12 = 258 by 128 - 12 = 116.
        const int inset = p.BorderWidth + (p.BevelOuter != bvNone ? p.BevelWidth : 0);
        left = inset, top = inset, width = p.Width - 2 * inset, height = p.Height - 2 * inset;
        // Components aligned at the top take their part of the parent first.
        for (const TComponentDef& s : f->Components) {
          // Only siblings listed before c have taken their part, so the walk stops at c itself.
          // For Panel4, Panel2 leaves 348 rows from 1 on; Panel3 takes 88 of them, so Panel4
          // starts at 89 and is 260 high.
          if (&s == &c) break;
          if (s.Align == alTop && s.Parent != nullptr && std::string(s.Parent) == c.Parent) {
            top += s.Height, height -= s.Height;
          }
        }
      }
      EXPECT_EQ(c.Left, left) << c.Name;
      EXPECT_EQ(c.Top, top) << c.Name;
      EXPECT_EQ(c.Width, width) << c.Name;
      // A component aligned at the top chooses its own height, as Panel3 does with 88, so only its
      // place and width follow from the parent.
      if (c.Align == alClient) {
        EXPECT_EQ(c.Height, height) << c.Name;
      }
    }
  }
}

TEST(FormDefinition, ParentsComeFirstAndTabOrdersRunInOrderWithinEachParent) {
  for (const TFormDef* f : {&SetDlgDefinition(), &BUGformDefinition()}) {
    // Holds the names met so far. A parent must already be among them, so that one pass over the
    // list can build each component inside a parent that exists.
    std::set<std::string> seen;
    for (const TComponentDef& c : f->Components) {
      if (c.Parent != nullptr) {
        EXPECT_TRUE(seen.count(c.Parent)) << c.Name;
      }
      seen.insert(c.Name);
    }
    // Controls that take the focus come in their tab order within their parent.
    for (const TComponentDef& c : f->Components) {
      // Starts below 0 so that the first control may have tab order 0. The comparison is strict,
      // so two siblings with the same order fail.
      int last = -1;
      for (const TComponentDef& s : f->Components) {
        // Components are siblings when both lie directly on the form or both name the same parent.
        // The null checks come first because the names are compared as text.
        const bool sibling =
            (s.Parent == nullptr && c.Parent == nullptr) ||
            (s.Parent != nullptr && c.Parent != nullptr && std::string(s.Parent) == c.Parent);
        // Labels and images take no focus and carry tab order 0 in the definitions. In Panel3 they
        // would fail the strict comparison, so there only Close is checked.
        if (!sibling || s.Kind == TComponentKind::Label || s.Kind == TComponentKind::Image)
          continue;
        EXPECT_GT(s.TabOrder, last) << s.Name;
        last = s.TabOrder;
      }
    }
  }
}

TEST(FormDefinition, SetupDialogControls) {
  const TFormDef& f = SetDlgDefinition();
  const TComponentDef& rg = *f.Find("rgMethod");
  // The order matters as much as the names: ItemIndex is compared with kLNLN below, so an item's
  // position stands for its method.
  EXPECT_EQ(std::vector<std::string>(rg.Items.begin(), rg.Items.end()),
            std::vector<std::string>(kMethodNames.begin(), kMethodNames.end()));
  EXPECT_EQ(rg.Columns, 2);
  EXPECT_EQ(rg.ItemIndex, kLNLN);
  EXPECT_TRUE(f.Find("cbForce")->Checked);
  const TComponentDef& ok = *f.Find("Button1");
  // Default without Cancel: Return presses the button, Escape does not.
  EXPECT_TRUE(ok.Default);
  EXPECT_FALSE(ok.Cancel);
  EXPECT_EQ(ok.ModalResult, 1);
  const TComponentDef& p1 = *f.Find("Panel1");
  EXPECT_EQ(p1.BorderWidth, 5);
  EXPECT_EQ(p1.BevelOuter, bvRaised);
  EXPECT_EQ(p1.BevelWidth, 1);
  EXPECT_EQ(f.Find("Panel2")->BevelOuter, bvLowered);
}

// Two columns of three rows, the left one filled first, below the caption's line.
TEST(FormDefinition, RadioItemsFillTheLeftColumnFirst) {
  const TFormDef& f = SetDlgDefinition();
  const TComponentDef& rg = *f.Find("rgMethod");
  // Places within the group box. Five items in two columns need three rows of 15, so item 2 lies
  // at 14 + 2 * 15 = 44, and item 3 goes back up to 14 in the second column, at 8 + 115 = 123.
  const TRect expected[] = {
      {8, 14, 115, 15}, {8, 29, 115, 15}, {8, 44, 115, 15}, {123, 14, 115, 15}, {123, 29, 115, 15}};
  for (int i = 0; i < 5; ++i) {
    const TRect r = RadioItemRect(rg, f.TextHeight, i);
    EXPECT_EQ(r.Left, expected[i].Left) << i;
    EXPECT_EQ(r.Top, expected[i].Top) << i;
    EXPECT_EQ(r.Width, expected[i].Width) << i;
    EXPECT_EQ(r.Height, expected[i].Height) << i;
    // The lowest row ends at 44 + 15 = 59, inside the group's height of 64.
    EXPECT_LE(r.Top + r.Height, rg.Height) << i;
  }
}

TEST(FormDefinition, BugFormLabelsAndButtons) {
  const TFormDef& f = BUGformDefinition();
  EXPECT_EQ(f.Find("Label1")->FontStyle, fsBold);
  EXPECT_EQ(f.Find("lModule")->FontStyle, fsBold);
  EXPECT_EQ(f.Find("Label2")->FontStyle, fsRegular);
  const TComponentDef& link = *f.Find("Label4");
  EXPECT_EQ(link.FontStyle, fsUnderline);
  EXPECT_EQ(link.FontColor, clBlue);
  EXPECT_EQ(link.Cursor, crHandPoint);
  EXPECT_STREQ(link.OnClick, "Label4Click");
  // The link lies on Label2's line, within its text.
  const TComponentDef& label2 = *f.Find("Label2");
  // The link is a label of its own laid over the same word in Label2: it covers 172 to 199 of
  // Label2's 96 to 410.
  EXPECT_EQ(link.Top, label2.Top);
  EXPECT_GT(link.Left, label2.Left);
  EXPECT_LT(link.Left + link.Width, label2.Left + label2.Width);
  EXPECT_NE(std::string(label2.Caption).find(link.Caption), std::string::npos);
  // The labels must be opaque: the link's background has to cover the word of Label2 beneath it,
  // which would otherwise show through.
  for (const char* name : {"Label1", "lModule", "Label2", "Label3", "Label4"}) {
    EXPECT_TRUE(f.Find(name)->AutoSize) << name;
    EXPECT_FALSE(f.Find(name)->Transparent) << name;
  }
  const TComponentDef& close = *f.Find("Close");
  // Close gives the form's result of 1, but as neither the default nor the cancel button it is not
  // pressed by Return or Escape from elsewhere in the form.
  EXPECT_EQ(close.ModalResult, 1);
  EXPECT_FALSE(close.Default);
  EXPECT_FALSE(close.Cancel);
  EXPECT_EQ(f.Find("Panel4")->BorderWidth, 5);
  EXPECT_EQ(f.Find("Panel3")->BevelOuter, bvRaised);
}

TEST(FormDefinition, BeetleIsAnEightBitPictureOnLightGrey) {
  const TComponentDef& image = *BUGformDefinition().Find("Image1");
  // Compares addresses, so the checks on BeetlePicture below hold for the very picture that the
  // form shows.
  ASSERT_EQ(image.Picture, &BeetlePicture);
  EXPECT_TRUE(image.Transparent);
  EXPECT_TRUE(image.AutoSize);
  const TBitmap8& b = BeetlePicture;
  EXPECT_EQ(b.Width, 84);
  EXPECT_EQ(b.Height, 80);
  EXPECT_EQ(b.Palette.size(), 256u);
  // One palette index for each pixel, 84 * 80 = 6720 in all, with no padding at the ends of rows.
  EXPECT_EQ(b.Pixels.size(), 84u * 80u);
  const TRgb grey = b.Palette[b.TransparentIndex()];
  EXPECT_EQ(grey.R, 191);
  EXPECT_EQ(grey.G, 191);
  EXPECT_EQ(grey.B, 191);
  // Blue, red and black ink; the corners are background.
  int red = 0, blue = 0, black = 0;
  // Each comparison adds 0 or 1. The ranges do not overlap, so a pixel counts for at most one ink,
  // and the limits below are minimums that a blank picture would miss.
  for (const std::uint8_t index : b.Pixels) {
    const TRgb c = b.Palette[index];
    red += c.R > 200 && c.G < 64 && c.B < 64;
    blue += c.B > 200 && c.R < 64;
    black += c.R == 0 && c.G == 0 && c.B == 0;
  }
  EXPECT_GT(red, 500);
  EXPECT_GT(blue, 50);
  EXPECT_GT(black, 300);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{83, 0}, std::pair{83, 79}}) {
    // Compares the index and not the colour, so another palette entry of the same grey would not
    // pass as background.
    EXPECT_EQ(b.At(x, y), b.TransparentIndex());
  }
}

}  // namespace
}  // namespace lintavor
