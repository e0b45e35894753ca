// The module's version, as the about text and the bug report form show it.
#pragma once

#define LINTAVOR_VERSION_TEXT "version 0.8.2 (5/2002)"

namespace lintavor {

// The bug report form's module label: the module's name and its version.
inline constexpr char VersionLine[] = "Lintavor " LINTAVOR_VERSION_TEXT;

}  // namespace lintavor
