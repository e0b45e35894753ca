// A form definition turned into an FLTK window: every component as a widget at its place,
// the form's caption, size, frame and position, and a modal run until a button with a
// modal result closes it. Tab and Shift+Tab go round the tab order and wrap at its ends.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "ui/form_def.h"

namespace lintavor::fltk {

class TFltkForm {
 public:
  // Builds the window and its widgets, not yet shown. Needs FLTK's display.
  explicit TFltkForm(const TFormDef& form);
  ~TFltkForm();
  TFltkForm(const TFltkForm&) = delete;
  TFltkForm& operator=(const TFltkForm&) = delete;

  // The widget of the component called name; null when there is none. Radio items are
  // the children of their group's widget, in item order.
  Fl_Widget* Widget(std::string_view name) const;
  template <typename T>
  T& As(std::string_view name) const {
    return *static_cast<T*>(Widget(name));
  }

  // Attaches the form's handler for a component's OnClick.
  void OnClick(std::string_view name, std::function<void()> handler);

  // Shows the window modally and returns its modal result once it is hidden again: the
  // result of the button that closed it, or 2 when it closed any other way. Escape and
  // the window manager's close request press the cancel button; without one they do
  // nothing. The window takes the keyboard focus once it is on the screen; where the
  // window manager gives the size of its frame, the frame stands where the form says.
  int ShowModal();

 private:
  struct TEntry {
    const TComponentDef* Def;
    Fl_Widget* Widget;
  };

  Fl_Widget* Build(const TComponentDef& def, int x, int y);
  int OverlaidLeft(const TComponentDef& def, int x) const;
  // Frame sizes around the client area: left, right, top, bottom.
  struct TFrame {
    long Left = 0, Right = 0, Top = 0, Bottom = 0;
  };
  void PlaceOnScreen(const TFrame& frame);
  static int OnXEvent(void* event, void* data);
  void PlaceByFrameExtents();
  void TakeFocusOnScreen();

  const TFormDef& form_;
  std::unique_ptr<Fl_Double_Window> window_;
  std::vector<TEntry> widgets_;
  int modal_result_ = 0;
};

}  // namespace lintavor::fltk
