#include "tests/support/scripted_presenter.h"

#include <stdexcept>

namespace lintavor::testing {
namespace {

TScript NextScript(std::deque<TScript>& scripts) {
  if (scripts.empty()) return {PressOK()};
  TScript script = std::move(scripts.front());
  scripts.pop_front();
  return script;
}

[[noreturn]] void FailToShow(const char* what) {
  throw std::runtime_error(std::string("scripted: ") + what + " cannot be shown");
}

}  // namespace

TScriptedPresenter::TScriptedPresenter() : previous_(SetPresenter(this)) {}

TScriptedPresenter::~TScriptedPresenter() { SetPresenter(previous_); }

int TScriptedPresenter::ShowSetup(TSetDlg& dialog) {
  TShownSetup shown{SetDlgDefinition().Caption, dialog.rgMethod.ItemIndex(),
                    dialog.cbForce.Checked,     2,
                    0,                          false};
  // The user changes the controls; the dialog's state changes only when OK reads them back.
  int item = shown.ItemIndex;
  bool force = shown.Force;
  for (const TUserAction& action : NextScript(setupScripts_)) {
    switch (action.Kind) {
      case TUserAction::TKind::Select: item = action.Value; break;
      case TUserAction::TKind::Tick: force = true; break;
      case TUserAction::TKind::Untick: force = false; break;
      case TUserAction::TKind::ClickLink: break;
      case TUserAction::TKind::Fail: FailToShow("the setup dialog");
      case TUserAction::TKind::Close: shown.Result = action.Value; break;
    }
    if (action.Kind == TUserAction::TKind::Close) break;
  }
  if (shown.Result == 1) {
    dialog.rgMethod.SetItemIndex(item);
    dialog.cbForce.Checked = force;
  }
  shown.ItemIndexAfter = dialog.rgMethod.ItemIndex();
  shown.ForceAfter = dialog.cbForce.Checked;
  Setups.push_back(shown);
  return shown.Result;
}

int TScriptedPresenter::ShowBug(TBUGform& form) {
  TShownBug shown{BUGformDefinition().Caption, form.lModule.Caption, form.mBug.Lines, 2};
  for (const TUserAction& action : NextScript(bugScripts_)) {
    if (action.Kind == TUserAction::TKind::Fail) FailToShow("the bug form");
    if (action.Kind == TUserAction::TKind::ClickLink) form.Label4Click();
    if (action.Kind == TUserAction::TKind::Close) {
      shown.Result = action.Value;
      break;
    }
  }
  Bugs.push_back(shown);
  return shown.Result;
}

void TScriptedPresenter::OpenMailto(TBUGform&, const char* address) {
  Mailtos.push_back(std::string("mailto:") + address);
}

void TScriptedPresenter::ErrorBox(const char* caption, const char* text) {
  Messages.push_back({caption, text});
}

}  // namespace lintavor::testing
