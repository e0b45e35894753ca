/*
 * Starts a private Xvfb server and acts on its windows from outside, as a user would. TXvfb sets
 * DISPLAY, and both the xdotool processes and Xlib connections find the server through it, so a
 * TXvfb must exist before the other calls are made. Searching, typing and clicking each start a
 * tool through Run and wait for it to end, which keeps them in order. Geometry, pixels, the cursor
 * and the close request go through a short-lived TConnection instead. Windows are passed around as
 * plain X ids, with 0 for none.
 */
#include "tests/support/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

// Handed to each child process, so tools started after TXvfb has called setenv see the new
// DISPLAY.
extern char** environ;

namespace lintavor::testing {
namespace {

// The pointers refer into args, which must outlive the result and stay unchanged. The closing null
// ends the list for posix_spawnp, which takes char* but does not write to the strings.
std::vector<char*> ArgvOf(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// xdotool matches --name as a regular expression anywhere in the title, so the text is escaped and
// anchored: "a.b" becomes "^a\.b$" and no longer finds "axb" or "a.bc".
std::string RegexExact(const std::string& text) {
  std::string out = "^";
  for (const char c : text) {
    if (std::string(".[]()*+?^$|\\{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out + "$";
}

// xdotool prints one id per line; strtoul stops at the first line's end, so the first match wins.
TWindowId FindWindow(const std::string& name) {
  const TRunResult r = Run({"xdotool", "search", "--onlyvisible", "--name", RegexExact(name)});
  if (r.ExitCode != 0 || r.Out.empty()) return 0;
  return std::strtoul(r.Out.c_str(), nullptr, 10);
}

// Number of zero bits below the mask's lowest set bit: 0xff0000 gives 16. A zero mask gives 0
// instead of looping forever.
int Shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
  return shift;
}

}  // namespace

// A null name makes Xlib read DISPLAY. When this throws, the destructor does not run, so
// XCloseDisplay never gets a null pointer.
TConnection::TConnection() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) throw std::runtime_error("cannot open the test's display");
}

TConnection::~TConnection() { XCloseDisplay(display_); }

TXvfb::TXvfb(int width, int height) : width_(width), height_(height) {
  // This process's own connections (the forms' and the test's) may be used from two
  // threads: the form's modal loop and the test's hands.
  XInitThreads();
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, ready[0]);
  // Nothing of the server's goes to the test's output: a server outliving a crashed test
  // would hold the output open and keep the test runner waiting for its end.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // -displayfd: Xvfb picks a free display and writes its number once it accepts clients.
  // -noreset: by default the server resets whenever its last client leaves, and refuses the
  // connections that come in meanwhile; the test's tools come and go beside the form.
  const std::vector<std::string> args = {
      "Xvfb",      "-displayfd", std::to_string(ready[1]),
      "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
      "-nolisten", "tcp",        "-noreset"};
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, ArgvOf(args).data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy of the write end closed, a server that exits early ends the read below
  // at once instead of after the full timeout.
  close(ready[1]);
  if (spawned != 0) {
    close(ready[0]);
    throw std::runtime_error("cannot start Xvfb");
  }
  std::string number;
  // The limit of 20000 ms applies to each byte, not to the whole number. A server that writes "99"
  // and a newline gives display ":99".
  pollfd wait{ready[0], POLLIN, 0};
  char c;
  while (poll(&wait, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  close(ready[0]);
  if (number.empty()) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
}

TXvfb::~TXvfb() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

// Output is read to its end before waitpid, since a child that fills the pipe would otherwise
// block while its parent waits for it. The parent must close out[1] first, or the read would never
// see the end. After a failed spawn no writer is left, so the result is empty with -1; a child
// ended by a signal also gives -1. Standard error is not captured.
TRunResult Run(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return {-1, ""};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  pid_t pid;
  const int spawned =
      posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, ArgvOf(args).data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  TRunResult result{-1, ""};
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0)
    result.Out.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    result.ExitCode = WEXITSTATUS(status);
  return result;
}

// Searches before looking at the clock, so even 0 seconds gives one try. A search is a process of
// its own, so the wait can run somewhat past the limit.
TWindowId WaitForWindow(const std::string& name, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (true) {
    if (const TWindowId id = FindWindow(name); id != 0) return id;
    if (std::chrono::steady_clock::now() > end) return 0;
    Pause(0.05);
  }
}

bool WindowShown(const std::string& name) { return FindWindow(name) != 0; }

bool WaitUntilGone(const std::string& name, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (WindowShown(name)) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pause(0.05);
  }
  return true;
}

TGeometry WindowGeometry(TWindowId id) {
  TConnection c;
  ::Window root;
  int x, y;
  unsigned width, height, border, depth;
  XGetGeometry(*c, id, &root, &x, &y, &width, &height, &border, &depth);
  ::Window child;
  // XGetGeometry gives a position relative to the parent window; this replaces it with the
  // window's origin on the root window.
  XTranslateCoordinates(*c, id, root, 0, 0, &x, &y, &child);
  return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

TGeometry ScreenGeometry() {
  TConnection c;
  const int screen = DefaultScreen(*c);
  return {0, 0, DisplayWidth(*c, screen), DisplayHeight(*c, screen)};
}

void PressKeys(TWindowId id, const std::vector<std::string>& keys) {
  Run({"xdotool", "windowfocus", "--sync", std::to_string(id)});
  for (const std::string& key : keys) Run({"xdotool", "key", key});
}

void TypeText(TWindowId id, const std::string& text) {
  Run({"xdotool", "windowfocus", "--sync", std::to_string(id)});
  Run({"xdotool", "type", "--delay", "20", text});
}

void Click(TWindowId id, int x, int y) {
  // No --sync: it waits for the pointer to move, forever when it is already there. The
  // server takes the warp and the click in order anyway.
  Run({"xdotool", "mousemove", "--window", std::to_string(id), std::to_string(x), std::to_string(y),
       "click", "1"});
}

void MovePointer(TWindowId id, int x, int y) {
  Run({"xdotool", "mousemove", "--window", std::to_string(id), std::to_string(x),
       std::to_string(y)});
}

std::vector<unsigned long> ShownCursor() {
  TConnection c;
  XFixesCursorImage* image = XFixesGetCursorImage(*c);
  if (image == nullptr) throw std::runtime_error("cannot read the cursor");
  std::vector<unsigned long> shown = {image->width, image->height, image->xhot, image->yhot};
  shown.insert(shown.end(), image->pixels, image->pixels + image->width * image->height);
  XFree(image);
  return shown;
}

TWindowId KeyboardFocus() {
  const TRunResult r = Run({"xdotool", "getwindowfocus"});
  return r.ExitCode == 0 ? std::strtoul(r.Out.c_str(), nullptr, 10) : 0;
}

void SendCloseRequest(TWindowId id) {
  TConnection c;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = id;
  event.xclient.message_type = XInternAtom(*c, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(*c, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window, so
  // this works without a window manager.
  XSendEvent(*c, id, False, NoEventMask, &event);
  XSync(*c, False);
}

// XGetImage needs the window to be mapped and wholly on the screen, otherwise the server answers
// with an error.
TCapture CaptureWindow(TWindowId id) {
  TConnection c;
  const TGeometry g = WindowGeometry(id);
  XImage* image = XGetImage(*c, id, 0, 0, static_cast<unsigned>(g.Width),
                            static_cast<unsigned>(g.Height), AllPlanes, ZPixmap);
  if (image == nullptr) throw std::runtime_error("cannot read the window's pixels");
  TCapture capture{g.Width, g.Height, {}};
  const int rs = Shift(image->red_mask), gs = Shift(image->green_mask),
            bs = Shift(image->blue_mask);
  for (int y = 0; y < g.Height; ++y) {
    for (int x = 0; x < g.Width; ++x) {
      // With a red mask of 0xff0000 and so on, pixel 0x336699 gives R 0x33, G 0x66, B 0x99. Pixels
      // are added row by row, the order that TCapture::At relies on.
      const unsigned long p = XGetPixel(image, x, y);
      capture.Pixels.push_back({static_cast<unsigned char>((p & image->red_mask) >> rs),
                                static_cast<unsigned char>((p & image->green_mask) >> gs),
                                static_cast<unsigned char>((p & image->blue_mask) >> bs)});
    }
  }
  XDestroyImage(image);
  return capture;
}

bool SavePng(TWindowId id, const std::string& path) {
  return Run({"import", "-window", std::to_string(id), path}).ExitCode == 0 &&
         access(path.c_str(), R_OK) == 0;
}

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace lintavor::testing
