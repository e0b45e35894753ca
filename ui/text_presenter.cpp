// The platform presenter of a build that has no window backend: every form is text on
// standard error, and the setup dialog cannot be shown.
#include <cstdio>
#include <stdexcept>

#include "ui/platform_presenter.h"
#include "ui/text_report.h"

namespace lintavor {
namespace {

class TTextPresenter final : public TPresenter {
 public:
  int ShowSetup(TSetDlg&) override {
    throw std::runtime_error("no window system: the setup dialog cannot be shown");
  }

  int ShowBug(TBUGform& form) override {
    WriteBugReport(form, stderr);
    return 1;
  }

  // Without a window there is no link to click, and this build knows no desktop opener.
  void OpenMailto(TBUGform&, const char*) override {}

  void ErrorBox(const char* caption, const char* text) override {
    WriteMessageBox(caption, text, stderr);
  }
};

}  // namespace

TPresenter& PlatformPresenter() {
  static TTextPresenter presenter;
  return presenter;
}

}  // namespace lintavor
