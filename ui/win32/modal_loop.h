// The modal display of a form: the thread's other windows are disabled and the thread's
// messages run until the form has a modal result.
#pragma once

#include <windows.h>

#include <functional>

namespace lintavor::win32 {

// The modal result that ends a form some other way than by its buttons.
constexpr int kModalCancel = 2;

// Shows and activates form (a top-level window of this thread) with every other enabled,
// visible top-level window of the thread disabled, gives focus the keyboard focus (when
// not null), and dispatches the thread's messages until modal_result, which the form's
// window procedure sets, is non-zero. Calls after_message (when set) once the focus is
// given and after each message, where the focus may have moved. Returns modal_result, or
// kModalCancel when the form was destroyed or WM_QUIT arrived (which is posted again for
// the host's own loop). Hides the form and enables the other windows again before
// returning.
int RunModal(HWND form, HWND focus, const int& modal_result,
             const std::function<void()>& after_message = {});

}  // namespace lintavor::win32
