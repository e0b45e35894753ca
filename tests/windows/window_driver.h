// Plays the user at the module's windows from a second thread, while the test's thread
// sits in the module's modal loop: finds the windows, reads them, presses keys, clicks.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace lintavor::testing {

// A visible top-level window of this process with that class (null: any) and caption,
// waited for up to 20 seconds; null when none came.
HWND WaitForWindow(const char* window_class, const char* caption);

// True when window was destroyed or hidden within 20 seconds.
bool WaitUntilClosed(HWND window);

// The first descendant of parent with that class and text (null: any), or null.
HWND FindDescendant(HWND parent, const char* window_class, const char* text);

// The window's text, read across threads.
std::string TextOf(HWND window);

// The size of the window's client area, and where the window's frame stands on screen.
SIZE ClientSize(HWND window);
RECT FrameRect(HWND window);

// Posts a key press (down and up) to the control that has the focus in thread's windows,
// where the dialog manager of the modal loop sees it.
void PressKey(DWORD thread, WORD key);

// A click on a button (BM_CLICK), a check box or a radio item, handled by its thread.
void ClickButton(HWND button);
// A click of the left mouse button at the middle of a control.
void ClickControl(HWND control);

// Runs the user's part on a thread of its own; joined when this goes.
class TUser {
 public:
  explicit TUser(std::function<void()> part) : thread_(std::move(part)) {}
  ~TUser() { thread_.join(); }
  TUser(const TUser&) = delete;
  TUser& operator=(const TUser&) = delete;

 private:
  std::thread thread_;
};

}  // namespace lintavor::testing
