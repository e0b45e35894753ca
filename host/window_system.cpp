/*
 * Tests for a display by opening one and closing it again.
 */
#include "host/window_system.h"

#include <X11/Xlib.h>

namespace orvu {

bool HasWindowSystem() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace orvu
