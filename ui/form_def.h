// A form as data: the form's settings and every component with its place and settings.
// Each toolkit backend turns such a definition into a window; the definitions themselves
// live with their forms (Lintavor_SetupDlg.cpp, bug.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lintavor {

struct TBitmap8;

enum class TComponentKind : std::uint8_t {
  Panel,
  RadioGroup,
  GroupBox,
  CheckBox,
  Button,
  Image,
  Label,
  Memo
};

// How a component follows its parent's client area: not at all, filling it, or along its top.
enum TAlign : std::uint8_t { alNone, alClient, alTop };

enum TBevel : std::uint8_t { bvNone, bvRaised, bvLowered };

// Named colours; each backend maps them to its own.
enum TColorName : std::uint8_t { clBtnFace, clWindowText, clBlue };

enum TCursor : std::uint8_t { crDefault, crHandPoint };

// Font style bits.
enum TFontStyle : std::uint8_t { fsRegular = 0, fsBold = 1, fsUnderline = 2 };

// bsSingle: a fixed frame with a normal caption bar. bsToolWindow: a fixed frame with a
// narrow one.
enum TBorderStyle : std::uint8_t { bsSingle, bsToolWindow };

// poScreenCenter: centred on the screen whenever shown. poDesigned: at the stored left and top.
enum TPosition : std::uint8_t { poScreenCenter, poDesigned };

struct TComponentDef {
  TComponentKind Kind;
  const char* Name;
  const char* Parent;  // null: the form itself
  int Left, Top, Width, Height;
  TAlign Align = alNone;
  const char* Caption = "";
  std::uint8_t FontStyle = fsRegular;
  TColorName FontColor = clWindowText;
  int TabOrder = 0;

  // Panels.
  int BorderWidth = 0;
  TBevel BevelOuter = bvNone;
  int BevelWidth = 1;

  // Radio group.
  int Columns = 1;
  std::span<const char* const> Items = {};
  int ItemIndex = -1;

  // Check box.
  bool Checked = false;

  // Buttons: Enter presses the default one; a non-zero modal result closes the form.
  bool Default = false;
  bool Cancel = false;
  int ModalResult = 0;

  // Labels and pictures.
  bool AutoSize = false;
  bool Transparent = false;
  TCursor Cursor = crDefault;
  const char* OnClick = nullptr;  // the form's handler for a click, by name
  const TBitmap8* Picture = nullptr;
};

// A form's font as designed: its face, its size in points, and at the design resolution
// its character height and line height in pixels.
struct TFormFont {
  const char* Name;
  int Points;
  int Height;
  int PixelsPerInch;
  int TextHeight;
};

// The font of both forms and the message box: the dialog font of the host's toolkit.
inline constexpr TFormFont kDialogFont{
    .Name = "MS Sans Serif", .Points = 8, .Height = 11, .PixelsPerInch = 96, .TextHeight = 13};

struct TFormDef {
  const char* Resource;    // "TSETDLG", "TBUGFORM"
  const char* ObjectName;  // "SetDlg", "BUGform"
  const char* ClassName;   // "TSetDlg", "TBUGform"
  const char* Caption;
  int ClientWidth, ClientHeight;
  TBorderStyle BorderStyle;
  bool BorderIcons;  // false: no system menu, no minimise, maximise, help or close button
  TPosition Position;
  int Left, Top;  // the stored position; used only with poDesigned
  TColorName Color;
  TFormFont Font;
  std::span<const TComponentDef> Components;  // parents come before their children

  // The component with that name, or null.
  const TComponentDef* Find(std::string_view name) const {
    for (const TComponentDef& c : Components) {
      if (name == c.Name) return &c;
    }
    return nullptr;
  }
};

}  // namespace lintavor
