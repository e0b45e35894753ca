/*
 * Plays a user against the module's windows by polling and messages. Every wait goes through
 * WaitFor, and searches pass a TSearch to the Win32 enumerators, whose callbacks fill in Found. A
 * TUser runs the script on its own thread, then watches the creating thread's forms and posts
 * WM_QUIT if one stays open.
 */
#include "tests/windows/window_driver.h"

#include <chrono>
#include <vector>

namespace lintavor::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(20);

template <class Condition>
bool WaitFor(Condition condition) {
  const auto until = std::chrono::steady_clock::now() + kPatience;
  // The condition is tested before the clock, so it runs at least once, and again after a last
  // sleep that passed the deadline.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

std::string ClassOf(HWND window) {
  char name[256];
  const int n = GetClassNameA(window, name, sizeof name);
  return std::string(name, n > 0 ? static_cast<std::size_t>(n) : 0);
}

struct TSearch {
  const char* Class;
  const char* Text;
  HWND Found = nullptr;
};

bool Matches(HWND window, const TSearch& search) {
  // Class names compare without regard to case, text exactly. With the class tested first, TextOf
  // sends messages only to windows that passed it.
  if (search.Class != nullptr && lstrcmpiA(ClassOf(window).c_str(), search.Class) != 0)
    return false;
  return search.Text == nullptr || TextOf(window) == search.Text;
}

BOOL CALLBACK NoteMatch(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<TSearch*>(context);
  if (!Matches(window, *search)) return TRUE;
  search->Found = window;
  // FALSE ends the enumeration, so the first match is kept.
  return FALSE;
}

BOOL CALLBACK NoteTopLevel(HWND window, LPARAM context) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // Other processes are dropped before NoteMatch, whose WM_GETTEXT would block on a hung program.
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  return NoteMatch(window, context);
}

BOOL CALLBACK NoteOpenForm(HWND window, LPARAM context) {
  if (!IsWindowVisible(window)) return TRUE;
  const std::string cls = ClassOf(window);
  if (cls != "TSetDlg" && cls != "TBUGform" && cls != "#32770") return TRUE;
  *reinterpret_cast<bool*>(context) = true;
  return FALSE;
}

bool FormOpen(DWORD thread) {
  bool open = false;
  EnumThreadWindows(thread, NoteOpenForm, reinterpret_cast<LPARAM>(&open));
  return open;
}

}  // namespace

// ui_ and quit_sent_ are declared before thread_, so both are set when the new thread first uses
// them; keep that order.
TUser::TUser(std::function<void()> part)
    : ui_(GetCurrentThreadId()), thread_([this, part = std::move(part)] {
        part();
        if (!WaitFor([&] { return !FormOpen(ui_); })) {
          quit_sent_ = true;
          PostThreadMessageA(ui_, WM_QUIT, 0, 0);
        }
      }) {}

TUser::~TUser() {
  // Joining first settles quit_sent_ before it is read. Message queues are per thread, so this
  // must run on the thread that made the object.
  thread_.join();
  MSG quit;
  if (quit_sent_) PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

HWND WaitForWindow(const char* window_class, const char* caption) {
  TSearch search{window_class, caption};
  WaitFor([&] {
    EnumWindows(NoteTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.Found != nullptr;
  });
  return search.Found;
}

bool WaitUntilClosed(HWND window) {
  return WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

HWND FindDescendant(HWND parent, const char* window_class, const char* text) {
  TSearch search{window_class, text};
  EnumChildWindows(parent, NoteMatch, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

std::string TextOf(HWND window) {
  const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, 0);
  // WM_GETTEXT's size counts the terminator: a length of 5 asks for 6.
  std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

RECT FrameRect(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  return frame;
}

void PressKey(DWORD thread, WORD key) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(thread, &info);
  HWND target = info.hwndFocus != nullptr ? info.hwndFocus : info.hwndActive;
  PostMessageA(target, WM_KEYDOWN, key, 1);
  // Bits 30 and 31 say that the key was down and is now released, as in a real WM_KEYUP.
  PostMessageA(target, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

void TypeKey(WORD key, bool shift, bool keypad) {
  std::vector<INPUT> inputs;
  const auto add = [&](WORD vk, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    inputs.push_back(input);
  };
  const DWORD extended = keypad ? KEYEVENTF_EXTENDEDKEY : 0;
  if (shift) add(VK_SHIFT, 0);
  add(key, extended);
  add(key, extended | KEYEVENTF_KEYUP);
  if (shift) add(VK_SHIFT, KEYEVENTF_KEYUP);
  // One call keeps other input from falling in between. With shift it carries four events, without
  // it two.
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

HWND FocusOf(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

bool WaitUntil(const std::function<bool()>& condition) { return WaitFor(condition); }

void ClickButton(HWND button) { SendMessageA(button, BM_CLICK, 0, 0); }

// Posted, so this returns before the control handles the click, whereas ClickButton waits for it.
// A 97 x 25 client area is clicked at (48, 12).
void ClickControl(HWND control) {
  const SIZE size = ClientSize(control);
  const LPARAM at = MAKELPARAM(size.cx / 2, size.cy / 2);
  PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(control, WM_LBUTTONUP, 0, at);
}

}  // namespace lintavor::testing
