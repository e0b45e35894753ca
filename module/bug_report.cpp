#include "module/bug_report.h"

#include "module/version.h"
#include "ui/bug.h"

namespace lintavor {

void ReportFailure(std::span<const char* const> lines) noexcept {
  try {
    TBUGform form;
    form.lModule.Caption = VersionLine;
    for (const char* line : lines) form.mBug.Lines.push_back(line);
    form.ShowModal();
  } catch (...) {
    // Nothing is left to tell the user with; the failure has already been handled.
  }
}

}  // namespace lintavor
