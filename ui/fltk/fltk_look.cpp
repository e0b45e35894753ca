#include "ui/fltk/fltk_look.h"

#include <FL/Fl.H>

namespace lintavor::fltk {
namespace {

// Two slots of FLTK's font table for the form's faces, filled on first use.
constexpr Fl_Font kRegular = FL_FREE_FONT;
constexpr Fl_Font kBold = FL_FREE_FONT + 1;

}  // namespace

Fl_Color ColorOf(TColorName name) {
  switch (name) {
    case clBtnFace:
      return fl_rgb_color(212, 208, 200);
    case clWindowText:
      return fl_rgb_color(0, 0, 0);
    case clBlue:
      return fl_rgb_color(0, 0, 255);
  }
  return fl_rgb_color(0, 0, 0);
}

Fl_Color HighlightColor() { return fl_rgb_color(255, 255, 255); }
Fl_Color ShadowColor() { return fl_rgb_color(128, 128, 128); }
Fl_Color DarkShadowColor() { return fl_rgb_color(64, 64, 64); }
Fl_Color WindowColor() { return fl_rgb_color(255, 255, 255); }

Fl_Font FontOf(const TFormDef&, std::uint8_t style) {
  // Both forms use "MS Sans Serif". The first character of an FLTK face name gives its
  // style: blank regular, B bold.
  Fl::set_font(kRegular, " Liberation Sans");
  Fl::set_font(kBold, "BLiberation Sans");
  return (style & fsBold) != 0 ? kBold : kRegular;
}

int FontSizeOf(const TFormDef& form) { return form.Font.Height; }

}  // namespace lintavor::fltk
