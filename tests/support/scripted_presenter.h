// A presenter for tests: while it lives it is the one the forms use. It records what each
// form showed and plays the user's part from a script instead of opening windows.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ui/Lintavor_SetupDlg.h"
#include "ui/bug.h"
#include "ui/presenter.h"

namespace lintavor::testing {

// One step of the user's part. A script ends with Close (the modal result) or Fail.
struct TUserAction {
  enum class TKind { Select, Tick, Untick, ClickLink, Close, Fail };
  TKind Kind;
  int Value = 0;  // Select: the item index; Close: the modal result
};

inline TUserAction Select(int item) { return {TUserAction::TKind::Select, item}; }
inline TUserAction Tick() { return {TUserAction::TKind::Tick}; }
inline TUserAction Untick() { return {TUserAction::TKind::Untick}; }
inline TUserAction ClickLink() { return {TUserAction::TKind::ClickLink}; }
// OK on the setup dialog, Close on the bug form.
inline TUserAction PressOK() { return {TUserAction::TKind::Close, 1}; }
// The window ended some other way (the toolkit's cancel result).
inline TUserAction CloseOther() { return {TUserAction::TKind::Close, 2}; }
// Showing fails as it does without a window system: std::runtime_error.
inline TUserAction Fail() { return {TUserAction::TKind::Fail}; }

using TScript = std::vector<TUserAction>;

// What a setup dialog showed when it opened, and what was read back when it closed.
struct TShownSetup {
  std::string Caption;
  int ItemIndex;
  bool Force;
  int Result;
  int ItemIndexAfter;
  bool ForceAfter;
};

struct TShownBug {
  std::string Caption;
  std::string Module;  // lModule's caption
  std::vector<std::string> Lines;
  int Result;
};

struct TShownMessage {
  std::string Caption;
  std::string Text;
};

class TScriptedPresenter final : public TPresenter {
 public:
  // Installs itself; the destructor puts back the presenter that was in use before.
  TScriptedPresenter();
  ~TScriptedPresenter() override;
  TScriptedPresenter(const TScriptedPresenter&) = delete;
  TScriptedPresenter& operator=(const TScriptedPresenter&) = delete;

  // Scripts for the next dialogs and forms, used in order. Without one, a setup dialog
  // is confirmed with OK unchanged and a bug form is closed with Close.
  void ScriptSetup(TScript script) { setup_scripts_.push_back(std::move(script)); }
  void ScriptBug(TScript script) { bug_scripts_.push_back(std::move(script)); }

  int ShowSetup(TSetDlg& dialog) override;
  int ShowBug(TBUGform& form) override;
  void OpenMailto(TBUGform& form, const char* address) override;
  void ErrorBox(const char* caption, const char* text) override;

  std::vector<TShownSetup> Setups;
  std::vector<TShownBug> Bugs;
  std::vector<std::string> Mailtos;  // the addresses handed to the desktop, "mailto:..."
  std::vector<TShownMessage> Messages;

 private:
  TPresenter* previous_;
  std::deque<TScript> setup_scripts_;
  std::deque<TScript> bug_scripts_;
};

}  // namespace lintavor::testing
