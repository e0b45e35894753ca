/*
 * Carries state between the form objects and their FLTK windows: fields are copied into the
 * widgets, the modal run blocks, and the user's changes are copied back before the local window is
 * destroyed.
 */
#include "ui/fltk/fltk_presenter.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

#include "ui/fltk/fltk_form.h"
#include "ui/fltk/fltk_widgets.h"

namespace lintavor::fltk {
namespace {

Fl_Button& RadioItem(const TFltkForm& window, int index) {
  return *static_cast<Fl_Button*>(window.As<Fl_Group>("rgMethod").child(index));
}

}  // namespace

int ShowSetupWindow(TSetDlg& dialog) {
  TFltkForm window(SetDlgDefinition());
  // Sets and clears every item, because the window starts with the selection from the definition,
  // which may differ from the dialog's.
  for (int i = 0; i < dialog.rgMethod.Count(); ++i) {
    RadioItem(window, i).value(i == dialog.rgMethod.ItemIndex() ? 1 : 0);
  }
  auto& force = window.As<Fl_Button>("cbForce");
  force.value(dialog.cbForce.Checked ? 1 : 0);

  const int result = window.ShowModal();

  // Stays -1, meaning no selection, when no item is on.
  int selected = -1;
  for (int i = 0; i < dialog.rgMethod.Count(); ++i) {
    if (RadioItem(window, i).value() != 0) selected = i;
  }
  dialog.rgMethod.SetItemIndex(selected);
  dialog.cbForce.Checked = force.value() != 0;
  return result;
}

int ShowBugWindow(TBUGform& form) {
  TFltkForm window(BUGformDefinition());
  for (const TLabel* label : form.Labels()) {
    window.As<TFlLabel>(label->Def->Name).Text(label->Caption);
  }
  auto& memo = window.As<TFlMemo>("mBug");
  memo.Lines(form.mBug.Lines);
  window.OnClick("Label4", [&form] { form.Label4Click(); });

  const int result = window.ShowModal();

  // Copied back whatever the result, so edits survive any way of closing.
  form.mBug.Lines = memo.Lines();
  return result;
}

}  // namespace lintavor::fltk
