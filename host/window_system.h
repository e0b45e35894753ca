// Whether this process can show windows: the module's setup dialog needs an X display.
#pragma once

namespace orvu {

// True when the X display that DISPLAY names can be opened.
bool HasWindowSystem();

}  // namespace orvu
