// The forms under a real window manager, openbox, which the test starts on its own X
// server: the frame stands where the form says (the setup dialog's centred on the screen,
// the bug form's at its stored place), the form has the keyboard focus and Enter ends it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/ui/window_harness.h"
#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"
// Xlib last: it defines Button1, a field of the setup dialog.
#include <X11/Xlib.h>

extern char** environ;

namespace lintavor::testing {
namespace {

constexpr double kAppear = 10.0;

bool Framed(Display* display, ::Window window) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
  if (children != nullptr) XFree(children);
  return parent != root;
}

// Whether the window manager frames the windows mapped now: it announces itself before
// it takes map requests, and may lose those that come before then. A window of the test's
// own is mapped until it is framed.
bool WindowManagerFrames() {
  TConnection c;
  const ::Window probe = XCreateSimpleWindow(*c, DefaultRootWindow(*c), 0, 0, 10, 10, 0, 0, 0);
  const bool framed = WaitFor(
      [&] {
        XMapWindow(*c, probe);
        XSync(*c, False);
        return Framed(*c, probe);
      },
      kAppear);
  XDestroyWindow(*c, probe);
  XSync(*c, False);
  return framed;
}

// openbox on the test's display, until this goes; ready once it has announced itself.
class TOpenbox {
 public:
  TOpenbox() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"),
                               nullptr};
    const int spawned = posix_spawnp(&pid_, "openbox", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start openbox");
  }
  ~TOpenbox() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  TOpenbox(const TOpenbox&) = delete;
  TOpenbox& operator=(const TOpenbox&) = delete;

 private:
  pid_t pid_ = -1;
};

// The window manager's frame around a client window: the client's ancestor just below
// the root, its outer corner on the screen and its outer size.
TGeometry FrameOf(TWindowId client) {
  TConnection c;
  ::Window window = client, root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  while (XQueryTree(*c, window, &root, &parent, &children, &count) != 0) {
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) break;
    window = parent;
  }
  int x, y;
  unsigned width, height, border, depth;
  XGetGeometry(*c, window, &root, &x, &y, &width, &height, &border, &depth);
  return {x, y, static_cast<int>(width + 2 * border), static_cast<int>(height + 2 * border)};
}

TWindowId XFocus() {
  TConnection c;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(*c, &focus, &revert);
  return focus;
}

std::string Text(const TGeometry& g) {
  return std::to_string(g.Width) + "x" + std::to_string(g.Height) + "+" + std::to_string(g.X) +
         "+" + std::to_string(g.Y);
}

struct TFormCase {
  const char* Caption;
  bool BugForm;
  int ClientWidth, ClientHeight;
};

TEST(WindowManager, EachFormsFrameStandsWhereTheFormSaysAndTheFormHasTheFocus) {
  TOpenbox openbox;
  ASSERT_TRUE(WindowManagerFrames()) << "openbox did not start";
  for (const TFormCase& c : {TFormCase{"Stripification Setup", false, 270, 128},
                             TFormCase{"Bug alert!", true, 442, 362}}) {
    TSetDlg setup;
    TBUGform bug;
    TGeometry frame{}, client{};
    bool placed = false, focused = false;
    const int result = WithUser([&] { return c.BugForm ? bug.ShowModal() : setup.ShowModal(); },
                                [&] {
                                  const TWindowId id = WaitForWindow(c.Caption, kAppear);
                                  ASSERT_NE(id, 0u);
                                  const TGeometry screen = ScreenGeometry();
                                  const auto wanted = [&](const TGeometry& f) {
                                    return c.BugForm ? f.X == 366 && f.Y == 164
                                                     : f.X == (screen.Width - f.Width) / 2 &&
                                                           f.Y == (screen.Height - f.Height) / 2;
                                  };
                                  placed = WaitFor([&] { return wanted(FrameOf(id)); }, kAppear);
                                  frame = FrameOf(id);
                                  client = WindowGeometry(id);
                                  focused = WaitFor([&] { return XFocus() == id; }, kAppear);
                                  testing::Run({"xdotool", "key", "Return"});
                                  WaitUntilGone(c.Caption, kAppear);
                                });
    EXPECT_TRUE(placed) << c.Caption << ": frame " << Text(frame);
    EXPECT_TRUE(focused) << c.Caption;
    EXPECT_EQ(result, 1) << c.Caption;
    // A real frame around the client area, which keeps its size.
    EXPECT_EQ(client.Width, c.ClientWidth) << c.Caption;
    EXPECT_EQ(client.Height, c.ClientHeight) << c.Caption;
    EXPECT_GT(client.Y, frame.Y) << c.Caption << ": no caption bar";
    EXPECT_GT(frame.Width, client.Width) << c.Caption;
  }
}

}  // namespace
}  // namespace lintavor::testing
