// The rules every form definition keeps, whatever its components: how components nest,
// fill, follow the tab order and leave each other room. What the forms look like is pinned
// by the picture tests (form_picture_test.cpp), which compare the windows with their
// reference pictures; what they do, by the window and keyboard tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/methods.h"
#include "ui/Lintavor_SetupDlg.h"
#include "ui/beetle.h"
#include "ui/bitmap8.h"
#include "ui/bug.h"
#include "ui/radio_layout.h"

namespace lintavor {
namespace {

const std::vector<const TFormDef*>& Forms() {
  static const std::vector<const TFormDef*> forms = {&SetDlgDefinition(), &BUGformDefinition()};
  return forms;
}

std::string ParentOf(const TComponentDef& c) { return c.Parent == nullptr ? "" : c.Parent; }

bool IsContainer(const TComponentDef& c) {
  return c.Kind == TComponentKind::Panel || c.Kind == TComponentKind::GroupBox;
}

// Labels and pictures never take the focus; everything else has its place in the tab order.
bool TakesPart(const TComponentDef& c) {
  return c.Kind != TComponentKind::Label && c.Kind != TComponentKind::Image;
}

struct TBox {
  int Left, Top, Right, Bottom;
};

// The part of the parent (or of the form) that its children share: inside its border width
// and bevel.
TBox ClientArea(const TFormDef& f, const TComponentDef& c) {
  if (c.Parent == nullptr) return {0, 0, f.ClientWidth, f.ClientHeight};
  const TComponentDef& p = *f.Find(c.Parent);
  const int inset = p.BorderWidth + (p.BevelOuter != bvNone ? p.BevelWidth : 0);
  return {inset, inset, p.Width - inset, p.Height - inset};
}

// The component's rectangle in the form's client coordinates.
TBox OnForm(const TFormDef& f, const TComponentDef& c) {
  int left = c.Left, top = c.Top;
  for (const char* p = c.Parent; p != nullptr; p = f.Find(p)->Parent) {
    left += f.Find(p)->Left, top += f.Find(p)->Top;
  }
  return {left, top, left + c.Width, top + c.Height};
}

bool Overlap(const TBox& a, const TBox& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// A link lies over the words of a sentence it is part of, on the sentence's line.
bool IsLinkInSentence(const TComponentDef& link, const TComponentDef& sentence) {
  return link.OnClick != nullptr && sentence.Kind == TComponentKind::Label &&
         std::string(sentence.Caption).find(link.Caption) != std::string::npos;
}

TEST(FormDefinition, TheFormsNamesFollowTheirClassAndResource) {
  for (const TFormDef* f : Forms()) {
    std::string resource = f->ClassName;
    for (char& ch : resource) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(std::string(f->ClassName), std::string("T") + f->ObjectName);
    EXPECT_EQ(std::string(f->Resource), resource);
    // A fixed dialog: no system menu, no buttons in its caption bar.
    EXPECT_FALSE(f->BorderIcons) << f->ObjectName;
  }
}

TEST(FormDefinition, NamesAreUniqueAndParentsComeBeforeTheirChildren) {
  for (const TFormDef* f : Forms()) {
    std::set<std::string> seen;
    int roots = 0;
    for (const TComponentDef& c : f->Components) {
      if (c.Parent == nullptr) {
        ++roots;
      } else {
        EXPECT_TRUE(seen.count(c.Parent)) << c.Name << " before its parent " << c.Parent;
        EXPECT_TRUE(IsContainer(*f->Find(c.Parent))) << c.Name << " in " << c.Parent;
      }
      EXPECT_TRUE(seen.insert(c.Name).second) << c.Name << " twice";
    }
    EXPECT_EQ(roots, 1) << f->ObjectName;
  }
}

// An aligned component fills its parent's client area: the whole of it, or its top, after
// the components aligned at the top before it have taken theirs.
TEST(FormDefinition, AlignedComponentsFillTheirParentsClientArea) {
  for (const TFormDef* f : Forms()) {
    for (const TComponentDef& c : f->Components) {
      if (c.Align == alNone) continue;
      TBox area = ClientArea(*f, c);
      for (const TComponentDef& s : f->Components) {
        if (&s == &c) break;
        if (s.Align == alTop && ParentOf(s) == ParentOf(c)) area.Top += s.Height;
      }
      EXPECT_EQ(c.Left, area.Left) << c.Name;
      EXPECT_EQ(c.Top, area.Top) << c.Name;
      EXPECT_EQ(c.Width, area.Right - area.Left) << c.Name;
      if (c.Align == alClient) {
        EXPECT_EQ(c.Height, area.Bottom - area.Top) << c.Name;
      }
    }
  }
}

TEST(FormDefinition, EveryComponentLiesInsideItsParentsClientArea) {
  for (const TFormDef* f : Forms()) {
    for (const TComponentDef& c : f->Components) {
      const TBox area = ClientArea(*f, c);
      EXPECT_GE(c.Left, area.Left) << c.Name;
      EXPECT_GE(c.Top, area.Top) << c.Name;
      EXPECT_LE(c.Left + c.Width, area.Right) << c.Name;
      EXPECT_LE(c.Top + c.Height, area.Bottom) << c.Name;
    }
  }
}

// No control, label or picture covers another, but for a link over its sentence's words.
TEST(FormDefinition, NoComponentCoversAnotherButALinkOverItsSentence) {
  for (const TFormDef* f : Forms()) {
    for (const TComponentDef& a : f->Components) {
      for (const TComponentDef& b : f->Components) {
        if (&a == &b || IsContainer(a) || IsContainer(b)) continue;
        if (!Overlap(OnForm(*f, a), OnForm(*f, b))) continue;
        EXPECT_TRUE(IsLinkInSentence(a, b) || IsLinkInSentence(b, a))
            << a.Name << " covers " << b.Name;
        if (IsLinkInSentence(a, b)) {
          EXPECT_EQ(a.Top, b.Top) << a.Name << " off its sentence's line";
          EXPECT_GT(a.Left, b.Left) << a.Name;
          EXPECT_LT(a.Left + a.Width, b.Left + b.Width) << a.Name;
        }
      }
    }
  }
}

// Among the components of one parent that take part in the tab order, the tab orders run
// 0, 1, 2, … in the order the form lists them, and each next one lies below or to the
// right of the one before, as the eye reads the form.
TEST(FormDefinition, TabOrderRunsInListOrderAndReadingOrderWithinEachParent) {
  for (const TFormDef* f : Forms()) {
    std::map<std::string, std::vector<const TComponentDef*>> by_parent;
    for (const TComponentDef& c : f->Components) {
      if (TakesPart(c)) by_parent[ParentOf(c)].push_back(&c);
    }
    for (const auto& [parent, children] : by_parent) {
      for (std::size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]->TabOrder, static_cast<int>(i)) << children[i]->Name;
        if (i == 0) continue;
        const TComponentDef& before = *children[i - 1];
        const TComponentDef& c = *children[i];
        EXPECT_TRUE(c.Top >= before.Top + before.Height / 2 || c.Left >= before.Left + before.Width)
            << c.Name << " comes after " << before.Name << " in the tab order";
      }
    }
  }
}

TEST(FormDefinition, LabelsAreOneLineOfTheFormsFontAndShowTheirOwnBackground) {
  for (const TFormDef* f : Forms()) {
    for (const TComponentDef& c : f->Components) {
      if (c.Kind != TComponentKind::Label) continue;
      EXPECT_TRUE(c.AutoSize) << c.Name;
      EXPECT_EQ(c.Height, f->Font.TextHeight) << c.Name;
      // A label hides what lies under it, so that a link hides its sentence's own word.
      EXPECT_FALSE(c.Transparent) << c.Name;
      EXPECT_NE(std::string(c.Caption), "") << c.Name;
    }
  }
}

// As the form designer leaves them: a panel is captioned with its own name, or not at all.
TEST(FormDefinition, PanelsAreCaptionedWithTheirNameOrNothing) {
  for (const TFormDef* f : Forms()) {
    for (const TComponentDef& c : f->Components) {
      if (c.Kind != TComponentKind::Panel) continue;
      EXPECT_TRUE(std::string(c.Caption).empty() || std::string(c.Caption) == c.Name) << c.Name;
    }
  }
}

// A link looks like one and says what it does when clicked.
TEST(FormDefinition, LinksAreBlueUnderlinedAndShowTheHand) {
  for (const TFormDef* f : Forms()) {
    for (const TComponentDef& c : f->Components) {
      if (c.OnClick == nullptr) continue;
      EXPECT_EQ(c.Kind, TComponentKind::Label) << c.Name;
      EXPECT_EQ(c.FontStyle, fsUnderline) << c.Name;
      EXPECT_EQ(c.FontColor, clBlue) << c.Name;
      EXPECT_EQ(c.Cursor, crHandPoint) << c.Name;
      EXPECT_EQ(std::string(c.OnClick), std::string(c.Name) + "Click");
    }
  }
}

// The radio group offers the engine's methods in the engine's order, the default one
// chosen.
TEST(FormDefinition, TheMethodsAreTheEnginesWithItsDefaultChosen) {
  const TComponentDef& rg = *SetDlgDefinition().Find("rgMethod");
  ASSERT_EQ(rg.Items.size(), static_cast<std::size_t>(kMethodCount));
  for (int m = 0; m < kMethodCount; ++m) EXPECT_EQ(MethodByName(rg.Items[m]), m) << rg.Items[m];
  EXPECT_EQ(rg.ItemIndex, kDefaultMethod);
}

// Items of one size below the caption's line, each column filled from the top before the
// next, the columns side by side, all inside the group's frame.
TEST(FormDefinition, RadioItemsFillEachColumnBeforeTheNextInsideTheGroup) {
  for (const TFormDef* f : Forms()) {
    for (const TComponentDef& rg : f->Components) {
      if (rg.Kind != TComponentKind::RadioGroup) continue;
      const int count = static_cast<int>(rg.Items.size());
      const int rows = (count + rg.Columns - 1) / rg.Columns;
      const TRect first = RadioItemRect(rg, f->Font.TextHeight, 0);
      EXPECT_GT(first.Top, f->Font.TextHeight) << "item 0 on the caption's line";
      EXPECT_GE(first.Height, f->Font.TextHeight);
      for (int i = 0; i < count; ++i) {
        const TRect r = RadioItemRect(rg, f->Font.TextHeight, i);
        EXPECT_EQ(r.Width, first.Width) << i;
        EXPECT_EQ(r.Height, first.Height) << i;
        EXPECT_EQ(r.Left, first.Left + (i / rows) * first.Width) << i;
        EXPECT_EQ(r.Top, first.Top + (i % rows) * first.Height) << i;
        EXPECT_GT(r.Left, 0) << i;
        EXPECT_LT(r.Left + r.Width, rg.Width) << i;
        EXPECT_LT(r.Top + r.Height, rg.Height) << i;
      }
      // The columns share the group's width.
      EXPECT_GE(first.Width * rg.Columns, rg.Width * 9 / 10);
    }
  }
}

// A picture that sizes its component is exactly as large as it, and its background colour
// is the one left out.
TEST(FormDefinition, AutoSizedPicturesAreTheSizeOfTheirComponent) {
  for (const TFormDef* f : Forms()) {
    for (const TComponentDef& c : f->Components) {
      if (c.Kind != TComponentKind::Image) continue;
      ASSERT_NE(c.Picture, nullptr) << c.Name;
      EXPECT_TRUE(c.AutoSize) << c.Name;
      EXPECT_EQ(c.Picture->Width, c.Width) << c.Name;
      EXPECT_EQ(c.Picture->Height, c.Height) << c.Name;
    }
  }
}

TEST(FormDefinition, BeetleIsAnEightBitPictureOnLightGrey) {
  const TComponentDef& image = *BUGformDefinition().Find("Image1");
  ASSERT_EQ(image.Picture, &BeetlePicture);
  EXPECT_TRUE(image.Transparent);
  const TBitmap8& b = BeetlePicture;
  EXPECT_EQ(b.Palette.size(), 256u);
  EXPECT_EQ(b.Pixels.size(), static_cast<std::size_t>(b.Width) * b.Height);
  const TRgb grey = b.Palette[b.TransparentIndex()];
  EXPECT_EQ(grey.R, 191);
  EXPECT_EQ(grey.G, 191);
  EXPECT_EQ(grey.B, 191);
  // Blue, red and black ink; the corners are background.
  int red = 0, blue = 0, black = 0;
  for (const std::uint8_t index : b.Pixels) {
    const TRgb c = b.Palette[index];
    red += c.R > 200 && c.G < 64 && c.B < 64;
    blue += c.B > 200 && c.R < 64;
    black += c.R == 0 && c.G == 0 && c.B == 0;
  }
  EXPECT_GT(red, 500);
  EXPECT_GT(blue, 50);
  EXPECT_GT(black, 300);
  for (const auto& [x, y] :
       {std::pair{0, 0}, std::pair{b.Width - 1, 0}, std::pair{b.Width - 1, b.Height - 1}}) {
    EXPECT_EQ(b.At(x, y), b.TransparentIndex());
  }
}

}  // namespace
}  // namespace lintavor
