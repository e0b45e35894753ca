#include "ui/fltk/fltk_form.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <stdexcept>
#include <string>

#include "ui/fltk/fltk_look.h"
#include "ui/fltk/fltk_widgets.h"
#include "ui/radio_layout.h"

namespace lintavor::fltk {
namespace {

constexpr int kIsoLeftTab = 0xfe20;  // the key that some keyboards send for Shift+Tab

// The radio items of a group, filled column by column, as children of its frame.
void AddRadioItems(Fl_Group& group, const TComponentDef& def, const TFormDef& form) {
  for (int i = 0; i < static_cast<int>(def.Items.size()); ++i) {
    const TRect r = RadioItemRect(def, form.Font.TextHeight, i);
    auto* item = new TFlRadioItem(group.x() + r.Left, group.y() + r.Top, r.Width, r.Height,
                                  def.Items[i], def, form);
    item->value(i == def.ItemIndex ? 1 : 0);
    group.add(item);
  }
}

// Frame hints for the window manager: a fixed frame without caption-bar buttons, and a
// narrow caption bar for a tool window. FLTK maps a window as it creates it, so they can
// only follow the mapping; window managers that read them later adjust the frame.
void HintFrame(Fl_Window& window, const TFormDef& form) {
  Display* display = fl_display;
  const ::Window xid = fl_xid(&window);
  if (!form.BorderIcons) {
    // Motif hints: only moving is offered; the frame keeps its border and caption.
    const long hints[5] = {1 | 2, 4, 2 | 8, 0, 0};
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, xid, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(hints), 5);
  }
  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom kind = XInternAtom(display,
                                form.BorderStyle == bsToolWindow ? "_NET_WM_WINDOW_TYPE_UTILITY"
                                                                 : "_NET_WM_WINDOW_TYPE_DIALOG",
                                False);
  XChangeProperty(display, xid, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&kind), 1);
}

bool IsTab(int key) { return key == FL_Tab || key == kIsoLeftTab; }

// The form's window. FLTK's groups move the focus along their children and give up at
// the last (or first) one; the window wraps round only among several children of its
// own, and a form has one, its outer panel. So a Tab that nobody took starts the order
// again at its other end.
class TFormWindow : public Fl_Double_Window {
 public:
  using Fl_Double_Window::Fl_Double_Window;

  int handle(int event) override {
    if (Fl_Double_Window::handle(event)) return 1;
    const bool plain = (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == 0;
    if (event != FL_KEYBOARD || !IsTab(Fl::event_key()) || !plain || children() == 0) return 0;
    // The groups' own focus search looks at the Tab (and Shift) being handled: forwards
    // from the first child, backwards from the last.
    const bool backwards = Fl::event_key() == kIsoLeftTab || Fl::event_state(FL_SHIFT);
    Fl_Widget& end = *child(backwards ? children() - 1 : 0);
    return end.take_focus();
  }
};

// The window manager's _NET_FRAME_EXTENTS of window: left, right, top, bottom; false when
// it has not said.
bool ReadFrameExtents(::Window window, long (&extents)[4]) {
  const Atom name = XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fl_display, window, name, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) != Success) {
    return false;
  }
  const bool found = type == XA_CARDINAL && format == 32 && count == 4;
  if (found) {
    for (int i = 0; i < 4; ++i) extents[i] = reinterpret_cast<long*>(data)[i];
  }
  if (data != nullptr) XFree(data);
  return found;
}

// Whether a window manager that follows the desktop conventions runs on the screen.
bool WindowManagerRuns() {
  const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

}  // namespace

TFltkForm::TFltkForm(const TFormDef& form) : form_(form) {
  Fl_Group::current(nullptr);
  window_ = std::make_unique<TFormWindow>(form.ClientWidth, form.ClientHeight, form.Caption);
  window_->end();
  window_->color(ColorOf(form.Color));
  window_->size_range(form.ClientWidth, form.ClientHeight, form.ClientWidth, form.ClientHeight);
  // Escape and the close request both end in the window's callback: they press the
  // cancel button, and do nothing on a form that has none.
  window_->callback(
      [](Fl_Widget*, void* data) {
        auto* self = static_cast<TFltkForm*>(data);
        for (const TEntry& e : self->widgets_) {
          if (e.Def->Kind == TComponentKind::Button && e.Def->Cancel) e.Widget->do_callback();
        }
      },
      this);
  for (const TComponentDef& def : form.Components) {
    Fl_Group* parent = window_.get();
    if (def.Parent != nullptr) {
      parent = static_cast<Fl_Group*>(Widget(def.Parent));
      if (parent == nullptr) throw std::logic_error(std::string("no parent for ") + def.Name);
    }
    // Window coordinates: a component's place is relative to its parent's corner.
    const int x = (parent == window_.get() ? 0 : parent->x()) + def.Left;
    const int y = (parent == window_.get() ? 0 : parent->y()) + def.Top;
    Fl_Widget* widget = Build(def, x, y);
    parent->add(widget);
    widgets_.push_back({&def, widget});
  }
}

TFltkForm::~TFltkForm() {
  window_.reset();
  // The window is gone from the screen before the caller goes on.
  if (fl_display != nullptr) XSync(fl_display, False);
}

Fl_Widget* TFltkForm::Widget(std::string_view name) const {
  for (const TEntry& e : widgets_) {
    if (name == e.Def->Name) return e.Widget;
  }
  return nullptr;
}

void TFltkForm::OnClick(std::string_view name, std::function<void()> handler) {
  As<TFlLabel>(name).OnClick(std::move(handler));
}

Fl_Widget* TFltkForm::Build(const TComponentDef& def, int x, int y) {
  switch (def.Kind) {
    case TComponentKind::Panel:
      return new TFlPanel(x, y, def, form_);
    case TComponentKind::GroupBox:
      return new TFlFrame(x, y, def, form_);
    case TComponentKind::RadioGroup: {
      auto* group = new TFlFrame(x, y, def, form_);
      AddRadioItems(*group, def, form_);
      return group;
    }
    case TComponentKind::CheckBox: {
      auto* box = new TFlCheckBox(x, y, def, form_);
      box->value(def.Checked ? 1 : 0);
      return box;
    }
    case TComponentKind::Button: {
      auto* button = new TFlButton(x, y, def, form_);
      if (def.ModalResult != 0) {
        button->callback(
            [](Fl_Widget* pressed, void* data) {
              auto* self = static_cast<TFltkForm*>(data);
              self->modal_result_ = static_cast<TFlButton*>(pressed)->ModalResult();
              self->window_->hide();
            },
            this);
      }
      return button;
    }
    case TComponentKind::Image:
      return new TFlPicture(x, y, def);
    case TComponentKind::Label:
      return new TFlLabel(OverlaidLeft(def, x), y, def, form_);
    case TComponentKind::Memo:
      return new TFlMemo(x, y, def, form_);
  }
  throw std::logic_error(std::string("unknown kind of ") + def.Name);
}

int TFltkForm::OverlaidLeft(const TComponentDef& def, int x) const {
  // A label laid over a word of an earlier label on its line stays over that word, whose
  // place depends on the font the text is drawn with.
  for (const TEntry& e : widgets_) {
    const TComponentDef& under = *e.Def;
    if (under.Kind != TComponentKind::Label || under.Parent == nullptr || def.Parent == nullptr ||
        std::string_view(under.Parent) != def.Parent || under.Top != def.Top ||
        def.Left < under.Left || def.Left >= under.Left + under.Width) {
      continue;
    }
    const std::size_t at = std::string_view(under.Caption).find(def.Caption);
    if (at == std::string_view::npos) continue;
    fl_font(e.Widget->labelfont(), e.Widget->labelsize());
    const std::string before(under.Caption, at);
    return e.Widget->x() + static_cast<int>(fl_width(before.c_str()) + 0.5);
  }
  return x;
}

void TFltkForm::PlaceOnScreen(const TFrame& frame) {
  // The form's place is the frame's; the window is placed by its client area.
  const int width = form_.ClientWidth + static_cast<int>(frame.Left + frame.Right);
  const int height = form_.ClientHeight + static_cast<int>(frame.Top + frame.Bottom);
  int x = form_.Left, y = form_.Top;
  if (form_.Position == poScreenCenter) {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    x = sx + (sw - width) / 2;
    y = sy + (sh - height) / 2;
  }
  window_->position(x + static_cast<int>(frame.Left), y + static_cast<int>(frame.Top));
}

void TFltkForm::PlaceByFrameExtents() {
  long extents[4];
  if (ReadFrameExtents(fl_xid(window_.get()), extents)) {
    PlaceOnScreen({extents[0], extents[1], extents[2], extents[3]});
  }
}

void TFltkForm::TakeFocusOnScreen() {
  const ::Window xid = fl_xid(window_.get());
  if (WindowManagerRuns()) {
    // The window manager decides about the focus: ask it, as an application.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xid;
    request.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;
    request.xclient.data.l[1] = CurrentTime;
    const ::Window root = RootWindow(fl_display, fl_screen);
    XSendEvent(fl_display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
  } else {
    // Nobody else gives it: without a window manager the keys would go wherever the
    // pointer is. The window is mapped on the root, so it can take the focus now.
    XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
  }
}

// Sees the window's X events before FLTK does and lets FLTK handle them too.
int TFltkForm::OnXEvent(void* event, void* data) {
  auto* self = static_cast<TFltkForm*>(data);
  const XEvent& e = *static_cast<const XEvent*>(event);
  if (!self->window_->shown() || e.xany.window != fl_xid(self->window_.get())) return 0;
  if (e.type == MapNotify) self->TakeFocusOnScreen();
  if (e.type == PropertyNotify &&
      e.xproperty.atom == XInternAtom(fl_display, "_NET_FRAME_EXTENTS", False)) {
    self->PlaceByFrameExtents();
  }
  return 0;
}

int TFltkForm::ShowModal() {
  modal_result_ = 0;
  PlaceOnScreen({});
  window_->set_modal();
  Fl::add_system_handler(OnXEvent, this);
  window_->show();
  HintFrame(*window_, form_);
  // The window manager tells the frame's size in a property of the window, perhaps
  // already before this looks for it.
  const ::Window xid = fl_xid(window_.get());
  XWindowAttributes attributes;
  XGetWindowAttributes(fl_display, xid, &attributes);
  XSelectInput(fl_display, xid, attributes.your_event_mask | PropertyChangeMask);
  PlaceByFrameExtents();
  while (window_->shown()) Fl::wait();
  Fl::remove_system_handler(OnXEvent);
  return modal_result_ != 0 ? modal_result_ : 2;
}

}  // namespace lintavor::fltk
