// Showing a caught failure to the user in the "Bug alert!" form.
#pragma once

#include <span>

namespace lintavor {

// Creates the bug form, sets its module label to VersionLine, appends the lines to its
// memo in order, shows it modally and destroys it. A form that cannot be made or shown
// is given up silently, so that the caller's failure path still runs to its end.
void ReportFailure(std::span<const char* const> lines) noexcept;

}  // namespace lintavor
