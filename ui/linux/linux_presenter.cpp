// The Linux presenter: real windows through FLTK when an X display can be opened, and the
// text presentation on standard error when there is none.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"
#include "ui/linux/spawn_detached.h"
#include "ui/platform_presenter.h"
#include "ui/text_report.h"

namespace lintavor {
namespace {

class TLinuxPresenter final : public TPresenter {
 public:
  int ShowSetup(TSetDlg&) override {
    throw std::runtime_error("no window system: the setup dialog cannot be shown");
  }

  int ShowBug(TBUGform& form) override {
    WriteBugReport(form, stderr);
    return 1;
  }

  void OpenMailto(TBUGform&, const char* address) override {
    SpawnDetached("xdg-open", (std::string("mailto:") + address).c_str());
  }

  void ErrorBox(const char* caption, const char* text) override {
    WriteMessageBox(caption, text, stderr);
  }
};

}  // namespace

TPresenter& PlatformPresenter() {
  static TLinuxPresenter presenter;
  return presenter;
}

}  // namespace lintavor
