// Shared parts of the window tests: the form runs its modal loop on the test's thread
// while the user's part runs on a thread of its own; the widgets are read on the form's
// thread from inside its modal loop.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ui/form_def.h"

namespace lintavor::testing {

// Runs show() here and user() beside it; returns show()'s result after both ended. Should
// the user's part fail to end the window, every window is hidden after a while, so that
// the modal loop ends (with result 2) and the test fails instead of hanging.
int WithUser(const std::function<int()>& show, const std::function<void()>& user);

// Calls inspect(window) on the form's thread, from inside its modal loop, once a window
// captioned caption is shown.
void InspectWhenShown(const char* caption, std::function<void(Fl_Window&)> inspect);

// Waits up to seconds for condition() to hold; whether it did.
bool WaitFor(const std::function<bool()>& condition, double seconds);

// Every widget under group, depth first, in child order.
std::vector<Fl_Widget*> WidgetsUnder(Fl_Group& group);

// Where a component's top-left corner lies in its window: the sum of its own place and
// its parents' places.
struct TPoint {
  int X, Y;
};
TPoint WindowOrigin(const TFormDef& form, const char* name);

}  // namespace lintavor::testing
