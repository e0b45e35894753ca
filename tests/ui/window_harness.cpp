#include "tests/ui/window_harness.h"

#include <FL/x.H>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace lintavor::testing {
namespace {

// How long a window may stay open once the user's part has ended: time for a last key or
// click to take effect, far more than that takes on a loaded machine.
constexpr double kGrace = 30.0;

void HideAll(void*) {
  while (Fl_Window* w = Fl::first_window()) w->hide();
}

struct TTask {
  const std::function<void()>* Run;
  bool Done = false;
};

// What the user's thread asks of the form's thread, and whether it has ended. The user's
// thread wakes the form's modal loop through a pipe that the loop watches.
class TSession {
 public:
  TSession() {
    if (pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~TSession() {
    close(wake_[0]);
    close(wake_[1]);
  }
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  int WakeFd() const { return wake_[0]; }

  // On the user's thread.
  void Ask(const std::function<void()>& task) {
    TTask t{&task};
    std::unique_lock lock(mutex_);
    tasks_.push_back(&t);
    Wake();
    changed_.notify_all();
    changed_.wait(lock, [&] { return t.Done; });
  }
  void UserEnded() {
    std::lock_guard lock(mutex_);
    user_ended_ = true;
    Wake();
    changed_.notify_all();
  }

  // On the form's thread: runs the tasks asked for so far; whether the user's part ended.
  bool RunTasks() {
    std::unique_lock lock(mutex_);
    while (!tasks_.empty()) {
      TTask* t = tasks_.front();
      tasks_.pop_front();
      lock.unlock();
      (*t->Run)();
      lock.lock();
      t->Done = true;
      changed_.notify_all();
    }
    return user_ended_;
  }
  // On the form's thread once show() has returned: runs tasks until the user's part ends.
  void ServeUntilUserEnds() {
    while (!RunTasks()) {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return user_ended_ || !tasks_.empty(); });
    }
  }

 private:
  void Wake() {
    const char byte = 1;
    // A full pipe already wakes the loop.
    [[maybe_unused]] const ssize_t n = write(wake_[1], &byte, 1);
  }

  int wake_[2];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TTask*> tasks_;
  bool user_ended_ = false;
};

std::atomic<TSession*> current{nullptr};

void OnWake(int fd, void* data) {
  char drained[64];
  while (read(fd, drained, sizeof drained) > 0) {
  }
  if (static_cast<TSession*>(data)->RunTasks() && !Fl::has_timeout(HideAll)) {
    Fl::add_timeout(kGrace, HideAll);
  }
}

}  // namespace

int WithUser(const std::function<int()>& show, const std::function<void()>& user) {
  TSession session;
  current = &session;
  Fl::add_fd(session.WakeFd(), FL_READ, OnWake, &session);
  std::thread hands([&] {
    user();
    session.UserEnded();
  });
  int result = 0;
  std::exception_ptr failure;
  try {
    result = show();
  } catch (...) {
    failure = std::current_exception();
  }
  Fl::remove_fd(session.WakeFd());
  Fl::remove_timeout(HideAll);
  session.ServeUntilUserEnds();
  hands.join();
  current = nullptr;
  if (failure) std::rethrow_exception(failure);
  return result;
}

void RunOnFormThread(const std::function<void()>& task) {
  TSession* session = current;
  if (session == nullptr) throw std::logic_error("no form is being shown");
  session->Ask(task);
}

Fl_Window* ShownWindow(const char* caption) {
  for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
    if (w->shown() && w->label() != nullptr && std::string_view(caption) == w->label()) return w;
  }
  return nullptr;
}

void WaitUntilDrawn() {
  // Settled: after a round trip no event waits and nothing is left to draw. Between two
  // asks the loop handles what came and draws.
  while (!OnFormThread([] {
    if (fl_display == nullptr) return true;
    XSync(fl_display, False);
    return XPending(fl_display) == 0 && Fl::damage() == 0;
  })) {
  }
}

bool WaitFor(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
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
