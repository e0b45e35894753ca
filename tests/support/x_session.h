// Real windows in tests: an Xvfb server of the test's own, and the user's hands on it
// (xdotool for finding windows, keys and clicks; Xlib for geometry, pixels and the window
// manager's close request).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display, named without the macros of its header

namespace lintavor::testing {

// A connection of the caller's own to the display in DISPLAY, closed when it goes. Throws
// std::runtime_error when the display cannot be opened.
class TConnection {
 public:
  TConnection();
  ~TConnection();
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;
  _XDisplay* operator*() const { return display_; }

 private:
  _XDisplay* display_;
};

// An Xvfb server on a display that no other server uses, for the life of the object. The
// process's DISPLAY names it while it runs. Throws std::runtime_error when it cannot start.
class TXvfb {
 public:
  explicit TXvfb(int width = 1024, int height = 768);
  ~TXvfb();
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;

  const std::string& Display() const { return display_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  int width_, height_;
};

// Runs argv[0] from PATH with the arguments, without a shell, and waits for it: its exit
// status (-1 when it could not run) and what it wrote to standard output.
struct TRunResult {
  int ExitCode;
  std::string Out;
};
TRunResult Run(const std::vector<std::string>& argv);

using TWindowId = unsigned long;

// The first visible top-level window whose name is exactly name, waiting up to seconds
// for it to appear; 0 when none did.
TWindowId WaitForWindow(const std::string& name, double seconds);

// Whether a visible window with exactly that name exists now.
bool WindowShown(const std::string& name);

// The top-level window that has the keyboard focus (xdotool's view), 0 for none.
TWindowId KeyboardFocus();

// Waits up to seconds for no visible window of that name to remain; true when none does.
bool WaitUntilGone(const std::string& name, double seconds);

struct TGeometry {
  int X, Y, Width, Height;  // X and Y on the screen
};
TGeometry WindowGeometry(TWindowId id);

// The size of the default screen (X and Y are 0).
TGeometry ScreenGeometry();

// Gives the window the keyboard focus, then types the keys (xdotool names: "Return",
// "Escape", "ctrl+a").
void PressKeys(TWindowId id, const std::vector<std::string>& keys);

// Types text into the window that has the focus.
void TypeText(TWindowId id, const std::string& text);

// Moves the pointer to (x, y) in the window and clicks the left button.
void Click(TWindowId id, int x, int y);

// Moves the pointer to (x, y) in the window.
void MovePointer(TWindowId id, int x, int y);

// The cursor the screen shows now, as its size, hot spot and pixels, for comparing.
std::vector<unsigned long> ShownCursor();

// Asks the window to close as the window manager's close button does (WM_DELETE_WINDOW).
void SendCloseRequest(TWindowId id);

struct TPixel {
  unsigned char R, G, B;
  bool operator==(const TPixel&) const = default;
};

// The window's pixels as shown, rows from the top.
struct TCapture {
  int Width = 0, Height = 0;
  std::vector<TPixel> Pixels;
  TPixel At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};
TCapture CaptureWindow(TWindowId id);

// Writes the window as a PNG file (ImageMagick's import); true when the file was written.
bool SavePng(TWindowId id, const std::string& path);

// Sleeps for the given seconds.
void Pause(double seconds);

}  // namespace lintavor::testing
