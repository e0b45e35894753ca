// The platform's message box, drawn with FLTK.
#pragma once

namespace lintavor::fltk {

// A message box with the error icon, text, OK (Enter) and Cancel (Escape or the close
// request), centred on the screen. Returns 1 for OK, 2 for Cancel. FLTK must have its
// display (ConnectFltkDisplay).
int ShowErrorBox(const char* caption, const char* text);

}  // namespace lintavor::fltk
