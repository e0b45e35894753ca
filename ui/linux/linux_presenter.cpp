// The Linux presenter: real windows through FLTK when an X display can be opened, and the
// text presentation on standard error when there is none.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"
#include "ui/fltk/fltk_display.h"
#include "ui/fltk/fltk_message_box.h"
#include "ui/fltk/fltk_presenter.h"
#include "ui/linux/spawn_detached.h"
#include "ui/platform_presenter.h"
#include "ui/text_report.h"

namespace lintavor {
namespace {

class TLinuxPresenter final : public TPresenter {
 public:
  int ShowSetup(TSetDlg& dialog) override {
    if (!ConnectFltkDisplay()) {
      throw std::runtime_error("no window system: the setup dialog cannot be shown");
    }
    return fltk::ShowSetupWindow(dialog);
  }

  int ShowBug(TBUGform& form) override {
    if (!ConnectFltkDisplay()) {
      WriteBugReport(form, stderr);
      return 1;
    }
    return fltk::ShowBugWindow(form);
  }

  // The desktop's opener takes the address; its answer is not looked at.
  void OpenMailto(TBUGform&, const char* address) override {
    SpawnDetached("xdg-open", (std::string("mailto:") + address).c_str());
  }

  void ErrorBox(const char* caption, const char* text) override {
    if (!ConnectFltkDisplay()) {
      WriteMessageBox(caption, text, stderr);
      return;
    }
    fltk::ShowErrorBox(caption, text);
  }
};

}  // namespace

TPresenter& PlatformPresenter() {
  static TLinuxPresenter presenter;
  return presenter;
}

}  // namespace lintavor
