// The Windows presenter: the forms as real windows, the link through the Windows shell and
// the system's message box.
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"
#include "ui/platform_presenter.h"
#include "ui/text_report.h"
#include "ui/win32/win32_form.h"

namespace lintavor {
namespace {

class TWin32Presenter final : public TPresenter {
 public:
  int ShowSetup(TSetDlg& dialog) override {
    win32::TWin32Form window(SetDlgDefinition());
    window.SetChecked(dialog.cbForce.Def->Name, dialog.cbForce.Checked);
    window.SetItemIndex(dialog.rgMethod.Def->Name, dialog.rgMethod.ItemIndex());
    const int result = window.ShowModal();
    dialog.cbForce.Checked = window.Checked(dialog.cbForce.Def->Name);
    dialog.rgMethod.SetItemIndex(window.ItemIndex(dialog.rgMethod.Def->Name));
    return result;
  }

  // Where Windows cannot make the window (no desktop), the report goes to standard error.
  int ShowBug(TBUGform& form) override {
    try {
      win32::TWin32Form window(BUGformDefinition());
      for (const TLabel* label : form.Labels()) {
        window.SetLabelCaption(label->Def->Name, label->Caption);
      }
      window.SetMemoLines(form.mBug.Def->Name, form.mBug.Lines);
      window.SetClickHandler([&form](const char* handler) {
        if (std::strcmp(handler, "Label4Click") == 0) form.Label4Click();
      });
      const TShowing showing(*this, form, window.Window());
      return window.ShowModal();
    } catch (const std::runtime_error&) {
      WriteBugReport(form, stderr);
      return 1;
    }
  }

  // The shell's answer is not looked at: with no mail program nothing happens.
  void OpenMailto(TBUGform& form, const char* address) override {
    HWND owner = showing_form_ == &form ? showing_window_ : nullptr;
    const std::string target = std::string("mailto:") + address;
    ShellExecuteA(owner, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }

  // Without an owner and task-modal: the system centres it and disables the thread's
  // windows while it is up.
  void ErrorBox(const char* caption, const char* text) override {
    MessageBoxA(nullptr, text, caption, MB_ICONERROR | MB_OKCANCEL | MB_TASKMODAL);
  }

 private:
  // The bug form on screen, for the owner window of the link's shell call.
  class TShowing {
   public:
    TShowing(TWin32Presenter& presenter, TBUGform& form, HWND window) : presenter_(presenter) {
      presenter_.showing_form_ = &form;
      presenter_.showing_window_ = window;
    }
    ~TShowing() {
      presenter_.showing_form_ = nullptr;
      presenter_.showing_window_ = nullptr;
    }
    TShowing(const TShowing&) = delete;
    TShowing& operator=(const TShowing&) = delete;

   private:
    TWin32Presenter& presenter_;
  };

  const TBUGform* showing_form_ = nullptr;
  HWND showing_window_ = nullptr;
};

}  // namespace

TPresenter& PlatformPresenter() {
  static TWin32Presenter presenter;
  return presenter;
}

}  // namespace lintavor
