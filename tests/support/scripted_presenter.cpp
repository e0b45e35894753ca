/*
 * Stands in for the user: each ShowSetup or ShowBug call takes the next script from its own queue,
 * applies the steps to the dialog or form, and appends what was shown to a public list. Mail links
 * and error boxes are only recorded. The object is the active presenter from construction to
 * destruction.
 */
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

// Keeps the presenter it replaces for the destructor. Nested instances must end in reverse order,
// or a destroyed one would be put back.
TScriptedPresenter::TScriptedPresenter() : previous_(SetPresenter(this)) {}

TScriptedPresenter::~TScriptedPresenter() { SetPresenter(previous_); }

int TScriptedPresenter::ShowSetup(TSetDlg& dialog) {
  // The opening state is captured before any step runs. Result 2 stands if the script has no
  // Close; the last two values are filled in after the loop.
  TShownSetup shown{
      SetDlgDefinition().Caption, dialog.rgMethod.ItemIndex(), dialog.cbForce.Checked, 2, 0, false};
  // As with the real window, the controls are read back however it closed; the caller
  // looks at them only after OK.
  for (const TUserAction& action : NextScript(setup_scripts_)) {
    switch (action.Kind) {
      case TUserAction::TKind::Select:
        dialog.rgMethod.SetItemIndex(action.Value);
        break;
      case TUserAction::TKind::Tick:
        dialog.cbForce.Checked = true;
        break;
      case TUserAction::TKind::Untick:
        dialog.cbForce.Checked = false;
        break;
      case TUserAction::TKind::ClickLink:
        break;
      case TUserAction::TKind::Fail:
        // Throws, so the script is used up but nothing is added to Setups.
        FailToShow("the setup dialog");
      case TUserAction::TKind::Close:
        shown.Result = action.Value;
        break;
    }
    // The break inside the switch leaves only the switch; this one ends the script, so steps after
    // Close are ignored.
    if (action.Kind == TUserAction::TKind::Close) break;
  }
  shown.ItemIndexAfter = dialog.rgMethod.ItemIndex();
  shown.ForceAfter = dialog.cbForce.Checked;
  Setups.push_back(shown);
  return shown.Result;
}

int TScriptedPresenter::ShowBug(TBUGform& form) {
  TShownBug shown{BUGformDefinition().Caption, form.lModule.Caption, form.mBug.Lines, 2};
  for (const TUserAction& action : NextScript(bug_scripts_)) {
    // Steps meant for the setup dialog, such as Select or Tick, have no effect here.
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
