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

// Types a key as the keyboard does (SendInput): it goes to the focus of the foreground
// window, and GetKeyState sees it. With shift held, or as the keypad's key of that name.
void TypeKey(WORD key, bool shift = false, bool keypad = false);

// The window of thread that has the keyboard focus, or null.
HWND FocusOf(DWORD thread);

// Waits up to 20 seconds for condition to hold; whether it did.
bool WaitUntil(const std::function<bool()>& condition);

// A click on a button (BM_CLICK), a check box or a radio item, handled by its thread.
void ClickButton(HWND button);
// A click of the left mouse button at the middle of a control.
void ClickControl(HWND control);

// Runs the user's part on a thread of its own beside the thread that makes this (the one
// that runs the modal loop); joined when this goes. Should the part end and leave a form
// or message box of that thread open for 20 seconds, the thread is sent WM_QUIT, which
// ends the modal loop, so that the test fails instead of hanging; that quit message is
// taken away again when this goes.
class TUser {
 public:
  explicit TUser(std::function<void()> part);
  ~TUser();
  TUser(const TUser&) = delete;
  TUser& operator=(const TUser&) = delete;

 private:
  const DWORD ui_;
  bool quit_sent_ = false;
  std::thread thread_;
};

}  // namespace lintavor::testing
