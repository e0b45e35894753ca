// The seam between the forms and the toolkit that shows them. The platform's presenter
// draws real windows; where there is no window system it falls back to text on standard
// error. Tests install a scripted presenter in its place.
#pragma once

namespace lintavor {

class TSetDlg;
class TBUGform;

class TPresenter {
 public:
  virtual ~TPresenter() = default;
  // Each returns the modal result; the setup dialog may throw when it cannot be shown.
  virtual int ShowSetup(TSetDlg& dialog) = 0;
  virtual int ShowBug(TBUGform& form) = 0;
  // The click on the bug form's link.
  virtual void OpenMailto(TBUGform& form, const char* address) = 0;
  // A modal error box with OK and Cancel; the answer is not needed.
  virtual void ErrorBox(const char* caption, const char* text) = 0;
};

// The presenter in use: the installed one, else the platform's.
TPresenter& CurrentPresenter();

// Installs a presenter for tests (null restores the platform's); returns the previous one.
TPresenter* SetPresenter(TPresenter* presenter);

}  // namespace lintavor
