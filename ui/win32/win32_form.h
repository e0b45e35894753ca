// A form definition as a real Win32 window: native STATIC, BUTTON and EDIT controls on
// panels that draw their bevels with DrawEdge, in the definition's font, places and order.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/form_def.h"

namespace lintavor::win32 {

class TWin32Form {
 public:
  // Creates the form's window, hidden, with every component of def (which must outlive the
  // form). Throws std::runtime_error when Windows cannot create it.
  explicit TWin32Form(const TFormDef& def);
  // Destroys the window and everything made for it.
  ~TWin32Form();
  TWin32Form(const TWin32Form&) = delete;
  TWin32Form& operator=(const TWin32Form&) = delete;

  HWND Window() const { return form_; }

  // The window of the named component (a radio group's frame), or null.
  HWND Control(std::string_view name) const;
  // Item i of the named radio group, or null.
  HWND RadioItem(std::string_view group, int i) const;

  // A label's text; a label that sizes itself to its text is resized, its left and top kept.
  void SetLabelCaption(std::string_view name, const std::string& caption);
  // A memo's text, one line per entry.
  void SetMemoLines(std::string_view name, const std::vector<std::string>& lines);

  bool Checked(std::string_view check_box) const;
  void SetChecked(std::string_view check_box, bool checked);
  // The selected item of a radio group, 0 to items - 1, or -1 for none; -1 clears it.
  int ItemIndex(std::string_view group) const;
  void SetItemIndex(std::string_view group, int index);

  // Called with the handler's name when a component with an OnClick is clicked.
  void SetClickHandler(std::function<void(const char*)> handler) { on_click_ = std::move(handler); }

  // Places the form (centred on the screen, or at its stored place), shows it modally with
  // the first control of the tab order focused, and returns the modal result: the
  // ModalResult of the button that closed it, or 2 when it ended some other way. Tab and
  // Shift+Tab go round the tab order, also out of the memo. Enter presses the focused
  // push button, else the default one, which shows the default frame meanwhile; the focus
  // comes back to where it was when the form is activated again.
  int ShowModal();

 private:
  struct TControl {
    const TComponentDef* Def;
    HWND Window;
    int Item;  // radio item index; -1 for the component itself
  };

  static LRESULT CALLBACK FormProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK PanelProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
  static TWin32Form* FormOf(HWND window);

  void Build();
  void Release();
  void CreateComponent(const TComponentDef& c);
  void CreateRadioItems(const TComponentDef& c, HWND host, POINT at);
  HWND CreateChild(const TComponentDef& c, const char* cls, DWORD style, DWORD ex_style,
                   const char* text, RECT place, HWND host, int item);
  void HostOf(const TComponentDef& c, HWND* host, POINT* origin) const;
  HFONT FontFor(const TComponentDef& c);
  SIZE TextSize(const std::string& text, HFONT font) const;
  const TControl* Find(HWND window) const;
  const TControl* FindById(int id) const;
  const TControl* FindByName(std::string_view name, int item = -1) const;
  HWND FirstControl() const;
  HWND ActiveButton() const;
  void ShowActiveButton() const;
  void MoveFocus(HWND target);
  void RestoreFocus();
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void OnCommand(WPARAM wp, LPARAM lp);
  void PaintPanel(HWND panel) const;
  void DrawImage(const DRAWITEMSTRUCT& item) const;

  const TFormDef& def_;
  HINSTANCE instance_ = nullptr;
  HWND form_ = nullptr;
  HFONT fonts_[4] = {};  // by the font style bits: regular, bold, underline, both
  int text_height_ = 13;
  HBITMAP picture_ = nullptr;  // the one picture component's, if any
  std::vector<TControl> controls_;
  std::function<void(const char*)> on_click_;
  int modal_result_ = 0;
  HWND last_focus_ = nullptr;  // the control that had the focus when the form was deactivated
};

}  // namespace lintavor::win32
