// The constant text that Lintavor_HELP_FUNC hands to the host.
#pragma once

namespace lintavor {

// The 20 lines of the about text joined by CR LF, with no break after the last; the last
// line is ContactAddress. A constant of the library, joined at compile time: the same
// address for as long as the library is loaded, never null. The host must neither change
// nor release it.
const char* AboutText() noexcept;

}  // namespace lintavor
