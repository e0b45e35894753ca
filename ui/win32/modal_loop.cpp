#include "ui/win32/modal_loop.h"

#include <vector>

namespace lintavor::win32 {
namespace {

struct TDisabling {
  HWND Form;
  std::vector<HWND> Disabled;
};

// Called back by Windows, so nothing may be thrown; a window that cannot be remembered for
// enabling again is left enabled.
BOOL CALLBACK DisableOther(HWND window, LPARAM context) noexcept {
  auto* disabling = reinterpret_cast<TDisabling*>(context);
  if (window == disabling->Form || !IsWindowVisible(window) || !IsWindowEnabled(window)) {
    return TRUE;
  }
  try {
    disabling->Disabled.push_back(window);
  } catch (...) {
    return FALSE;
  }
  EnableWindow(window, FALSE);
  return TRUE;
}

void EnableAgain(const std::vector<HWND>& windows) {
  for (HWND window : windows) {
    if (IsWindow(window)) EnableWindow(window, TRUE);
  }
}

}  // namespace

int RunModal(HWND form, HWND focus, const int& modal_result,
             const std::function<void()>& after_message) {
  TDisabling disabling{form, {}};
  EnumThreadWindows(GetCurrentThreadId(), DisableOther, reinterpret_cast<LPARAM>(&disabling));
  ShowWindow(form, SW_SHOWNORMAL);
  SetForegroundWindow(form);
  if (focus != nullptr) SetFocus(focus);
  if (after_message) after_message();
  UpdateWindow(form);

  MSG msg;
  while (modal_result == 0 && IsWindow(form)) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got == -1) break;
    // The dialog manager gives the form Tab, the arrow keys in the radio group, Enter for
    // the default button and Escape.
    if (!IsDialogMessageA(form, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (after_message && IsWindow(form)) after_message();
  }
  // Enabled first, so that activation goes back to the window that had it.
  EnableAgain(disabling.Disabled);
  if (IsWindow(form)) ShowWindow(form, SW_HIDE);
  return modal_result != 0 ? modal_result : kModalCancel;
}

}  // namespace lintavor::win32
