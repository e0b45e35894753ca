// A form as data: the form's settings and every component with its place and settings.
// Each toolkit backend turns such a definition into a window; the definitions themselves
// live with their forms (Lintavor_SetupDlg.cpp, bug.cpp).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lintavor {

struct TBitmap8;

enum class TComponentKind : std::uint8_t { Panel, RadioGroup, GroupBox, CheckBox, Button, Image, Label, Memo };

// How a component follows its parent's client area: not at all, filling it, or along its top.
enum class TAlign : std::uint8_t { None, Client, Top };

enum class TBevel : std::uint8_t { None, Raised, Lowered };

// Named colours; each backend maps them to its own.
enum class TColorName : std::uint8_t { BtnFace, WindowText, Blue };

enum class TCursor : std::uint8_t { Default, HandPoint };

// Font style bits.
enum TFontStyle : std::uint8_t { fsRegular = 0, fsBold = 1, fsUnderline = 2 };

// Single: a fixed frame with a normal caption bar. ToolWindow: a fixed frame with a narrow one.
enum class TBorderStyle : std::uint8_t { Single, ToolWindow };

// ScreenCenter: centred on the screen whenever shown. Designed: at the stored left and top.
enum class TPosition : std::uint8_t { ScreenCenter, Designed };

struct TComponentDef {
  TComponentKind Kind;
  const char* Name;
  const char* Parent;  // null: the form itself
  int Left, Top, Width, Height;
  TAlign Align = TAlign::None;
  const char* Caption = "";
  std::uint8_t FontStyle = fsRegular;
  TColorName FontColor = TColorName::WindowText;
  int TabOrder = 0;

  // Panels.
  int BorderWidth = 0;
  TBevel BevelOuter = TBevel::None;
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
  TCursor Cursor = TCursor::Default;
  const char* OnClick = nullptr;  // the form's handler for a click, by name
  const TBitmap8* Picture = nullptr;
};

struct TFormDef {
  const char* Resource;    // "TSETDLG", "TBUGFORM"
  const char* ObjectName;  // "SetDlg", "BUGform"
  const char* ClassName;   // "TSetDlg", "TBUGform"
  const char* Caption;
  int ClientWidth, ClientHeight;
  TBorderStyle BorderStyle;
  bool BorderIcons;  // false: no system menu, no minimise, maximise, help or close button
  TPosition Position;
  int Left, Top;     // the stored position; used only with TPosition::Designed
  TColorName Color;
  const char* FontName;
  int FontPoints;
  int FontHeight;     // character height in pixels at the design resolution
  int PixelsPerInch;
  int TextHeight;     // the design font's line height in pixels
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
