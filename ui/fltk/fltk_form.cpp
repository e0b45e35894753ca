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

// The radio items of a group, filled column by column, as children of its frame.
void AddRadioItems(Fl_Group& group, const TComponentDef& def, const TFormDef& form) {
  for (int i = 0; i < static_cast<int>(def.Items.size()); ++i) {
    const TRect r = RadioItemRect(def, form.TextHeight, i);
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
                                form.BorderStyle == bsToolWindow
                                    ? "_NET_WM_WINDOW_TYPE_UTILITY"
                                    : "_NET_WM_WINDOW_TYPE_DIALOG",
                                False);
  XChangeProperty(display, xid, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&kind), 1);
}

}  // namespace

TFltkForm::TFltkForm(const TFormDef& form) : form_(form) {
  Fl_Group::current(nullptr);
  window_ = std::make_unique<Fl_Double_Window>(form.ClientWidth, form.ClientHeight, form.Caption);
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
              self->modalResult_ = static_cast<TFlButton*>(pressed)->ModalResult();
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

void TFltkForm::PlaceOnScreen() {
  int x = form_.Left, y = form_.Top;
  if (form_.Position == poScreenCenter) {
    int sx, sy, sw, sh;
    Fl::screen_xywh(sx, sy, sw, sh, 0);
    x = sx + (sw - form_.ClientWidth) / 2;
    y = sy + (sh - form_.ClientHeight) / 2;
  }
  window_->position(x, y);
}

int TFltkForm::ShowModal() {
  modalResult_ = 0;
  PlaceOnScreen();
  window_->set_modal();
  window_->show();
  HintFrame(*window_, form_);
  while (window_->shown()) Fl::wait();
  return modalResult_ != 0 ? modalResult_ : 2;
}

}  // namespace lintavor::fltk
