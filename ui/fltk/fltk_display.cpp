/*
 * Opens the X display that DISPLAY names; after a failure fl_display stays null, so a later call
 * tries again.
 */
#include "ui/fltk/fltk_display.h"

#include <FL/x.H>
#include <X11/Xlib.h>

namespace lintavor {

bool ConnectFltkDisplay() {
  if (fl_display != nullptr) return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  fl_open_display(display);
  return true;
}

}  // namespace lintavor
