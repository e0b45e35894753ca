// The platform's message box for FLTK: a small form built for its text, with the error
// icon and the buttons OK and Cancel.
#include <FL/fl_draw.H>

#include <algorithm>
#include <array>

#include "ui/bitmap8.h"
#include "ui/fltk/fltk_form.h"
#include "ui/fltk/fltk_look.h"
#include "ui/fltk/fltk_message_box.h"

namespace lintavor::fltk {
namespace {

constexpr int kIconSize = 32;

// The error icon: a red disc with a white cross, on a background left out when drawn.
constexpr std::array<std::uint8_t, kIconSize * kIconSize> DrawErrorIcon() {
  std::array<std::uint8_t, kIconSize * kIconSize> px{};
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
      const double d1 = dx - dy, d2 = dx + dy;  // twice the distance to the diagonals, squared
      std::uint8_t ink = 0;
      if (dx * dx + dy * dy <= 15.0 * 15.0) ink = 1;
      if (ink == 1 && dx * dx + dy * dy <= 9.5 * 9.5 && (d1 * d1 <= 8 || d2 * d2 <= 8)) ink = 2;
      px[y * kIconSize + x] = ink;
    }
  }
  return px;
}

constexpr std::array<TRgb, 256> kIconPalette = {TRgb{191, 191, 191}, TRgb{208, 0, 0},
                                                TRgb{255, 255, 255}};
constexpr auto kIconPixels = DrawErrorIcon();
const TBitmap8 kErrorIcon{kIconSize, kIconSize, kIconPalette, kIconPixels};

}  // namespace

int ShowErrorBox(const char* caption, const char* text) {
  using K = TComponentKind;
  TFormDef form{.Resource = "MESSAGEBOX",
                .ObjectName = "MessageBox",
                .ClassName = "TMessageForm",
                .Caption = caption,
                .ClientWidth = 0,
                .ClientHeight = 0,
                .BorderStyle = bsSingle,
                .BorderIcons = true,
                .Position = poScreenCenter,
                .Left = 0,
                .Top = 0,
                .Color = clBtnFace,
                .Font = kDialogFont,
                .Components = {}};
  fl_font(FontOf(form, fsRegular), FontSizeOf(form));
  const int text_width = static_cast<int>(fl_width(text) + 0.5);
  // The classic layout: icon and text in a row, the two buttons centred below them.
  const int buttons_width = 2 * 75 + 6;
  form.ClientWidth = std::max(56 + text_width + 16, buttons_width + 24);
  form.ClientHeight = 12 + kIconSize + 12 + 23 + 12;
  const int buttons_left = (form.ClientWidth - buttons_width) / 2;
  const int buttons_top = 12 + kIconSize + 12;
  // One row per component, the way a form file lists them.
  // clang-format off
  const TComponentDef components[] = {
      {.Kind = K::Image, .Name = "Image", .Parent = nullptr, .Left = 12, .Top = 12,
       .Width = kIconSize, .Height = kIconSize, .AutoSize = true, .Transparent = true,
       .Picture = &kErrorIcon},
      {.Kind = K::Label, .Name = "Message", .Parent = nullptr, .Left = 56,
       .Top = 12 + (kIconSize - 13) / 2, .Width = text_width, .Height = 13, .Caption = text,
       .AutoSize = true},
      {.Kind = K::Button, .Name = "OK", .Parent = nullptr, .Left = buttons_left,
       .Top = buttons_top, .Width = 75, .Height = 23, .Caption = "OK", .TabOrder = 0,
       .Default = true, .ModalResult = 1},
      {.Kind = K::Button, .Name = "Cancel", .Parent = nullptr, .Left = buttons_left + 81,
       .Top = buttons_top, .Width = 75, .Height = 23, .Caption = "Cancel", .TabOrder = 1,
       .Cancel = true, .ModalResult = 2},
  };
  // clang-format on
  form.Components = components;
  TFltkForm window(form);
  return window.ShowModal();
}

}  // namespace lintavor::fltk
