// Shared parts of the window tests: the form runs its modal loop on the test's thread
// while the user's part runs on a thread of its own; the widgets are read on the form's
// thread, which runs what the user's part asks of it from inside its modal loop.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "ui/form_def.h"

namespace lintavor::testing {

// Runs show() here and user() beside it; returns show()'s result, or rethrows what it
// threw, once both have ended. Should the user's part end and leave a window open, every
// window is hidden a while later, so that the modal loop ends (with result 2) and the test
// fails instead of hanging.
int WithUser(const std::function<int()>& show, const std::function<void()>& user);

// From the user's part of WithUser: runs task on the form's thread (inside its modal loop
// while the form is shown, else once show() has returned) and returns once it has run.
void RunOnFormThread(const std::function<void()>& task);

// RunOnFormThread for a task with a result; returns the result.
template <typename Task>
auto OnFormThread(Task task) -> decltype(task()) {
  using TResult = decltype(task());
  if constexpr (std::is_void_v<TResult>) {
    RunOnFormThread(task);
  } else {
    std::optional<TResult> result;
    RunOnFormThread([&] { result.emplace(task()); });
    return std::move(*result);
  }
}

// On the form's thread: the shown window captioned caption, or null.
Fl_Window* ShownWindow(const char* caption);

// From the user's part: waits until the form's thread has handled every event the server
// had for it and drawn everything it had to draw.
void WaitUntilDrawn();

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
