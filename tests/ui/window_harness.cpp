#include "tests/ui/window_harness.h"

#include <chrono>
#include <string_view>

namespace lintavor::testing {
namespace {

void HideAll(void*) {
  while (Fl_Window* w = Fl::first_window()) w->hide();
}

struct TPending {
  std::string Caption;
  std::function<void(Fl_Window&)> Inspect;
};

void PollForWindow(void* data) {
  auto* pending = static_cast<TPending*>(data);
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
    if (w->shown() && w->visible() && w->label() != nullptr && pending->Caption == w->label()) {
      pending->Inspect(*w);
      delete pending;
      return;
    }
  }
  Fl::repeat_timeout(0.05, PollForWindow, data);
}

}  // namespace

int WithUser(const std::function<int()>& show, const std::function<void()>& user) {
  Fl::add_timeout(40.0, HideAll);
  std::thread hands(user);
  const int result = show();
  hands.join();
  Fl::remove_timeout(HideAll);
  return result;
}

void InspectWhenShown(const char* caption, std::function<void(Fl_Window&)> inspect) {
  Fl::add_timeout(0.05, PollForWindow, new TPending{caption, std::move(inspect)});
}

bool WaitFor(const std::function<bool()>& condition, double seconds) {
  for (double waited = 0; !condition(); waited += 0.02) {
    if (waited > seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::vector<Fl_Widget*> WidgetsUnder(Fl_Group& group) {
  std::vector<Fl_Widget*> widgets;
  for (int i = 0; i < group.children(); ++i) {
    Fl_Widget* child = group.child(i);
    widgets.push_back(child);
    if (Fl_Group* inner = child->as_group()) {
      const std::vector<Fl_Widget*> below = WidgetsUnder(*inner);
      widgets.insert(widgets.end(), below.begin(), below.end());
    }
  }
  return widgets;
}

TPoint WindowOrigin(const TFormDef& form, const char* name) {
  TPoint p{0, 0};
  for (const TComponentDef* c = form.Find(name); c != nullptr;
       c = c->Parent != nullptr ? form.Find(c->Parent) : nullptr) {
    p.X += c->Left;
    p.Y += c->Top;
  }
  return p;
}

}  // namespace lintavor::testing
