/*
 * Describes the setup dialog as constant data and builds the dialog object from it. The component
 * table gives each control its parent, place and starting state, and the form definition wraps
 * that table. The constructor looks its controls up there by name, so a starting value is changed
 * in the table alone. Showing the dialog is left to the current presenter, which gets the whole
 * object.
 */
#include "ui/Lintavor_SetupDlg.h"

#include "engine/methods.h"
#include "ui/presenter.h"

namespace lintavor {
namespace {

using K = TComponentKind;

// One row per component, the way a form file lists them.
// clang-format off
constexpr TComponentDef kComponents[] = {
    {.Kind = K::Panel, .Name = "Panel1", .Parent = nullptr, .Left = 0, .Top = 0, .Width = 270,
     .Height = 128, .Align = alClient, .Caption = "Panel1", .TabOrder = 0, .BorderWidth = 5,
     .BevelOuter = bvRaised, .BevelWidth = 1},
    {.Kind = K::Panel, .Name = "Panel2", .Parent = "Panel1", .Left = 6, .Top = 6, .Width = 258,
     .Height = 116, .Align = alClient, .Caption = "", .TabOrder = 0,
     .BevelOuter = bvLowered},
    {.Kind = K::RadioGroup, .Name = "rgMethod", .Parent = "Panel2", .Left = 8, .Top = 1,
     .Width = 241, .Height = 64, .Caption = "Strpification method", .TabOrder = 0, .Columns = 2,
     .Items = kMethodNames, .ItemIndex = kDefaultMethod},
    {.Kind = K::GroupBox, .Name = "GroupBox1", .Parent = "Panel2", .Left = 8, .Top = 64,
     .Width = 241, .Height = 44, .Caption = "", .TabOrder = 1},
    {.Kind = K::CheckBox, .Name = "cbForce", .Parent = "GroupBox1", .Left = 8, .Top = 16,
     .Width = 113, .Height = 17, .Caption = "Force stripification", .TabOrder = 0,
     .Checked = true},
    {.Kind = K::Button, .Name = "Button1", .Parent = "GroupBox1", .Left = 137, .Top = 12,
     .Width = 97, .Height = 25, .Caption = "OK", .TabOrder = 1, .Default = true,
     .ModalResult = 1},
};
// clang-format on

constexpr TFormDef kSetDlg{
    .Resource = "TSETDLG",
    .ObjectName = "SetDlg",
    .ClassName = "TSetDlg",
    .Caption = "Stripification Setup",
    .ClientWidth = 270,
    .ClientHeight = 128,
    .BorderStyle = bsSingle,
    .BorderIcons = false,
    .Position = poScreenCenter,
    .Left = 579,
    .Top = 161,
    .Color = clBtnFace,
    .Font = kDialogFont,
    .Components = kComponents,
};

// The name must match a row of kComponents, because the row found is read at once. The button
// count is the length of the row's Items, so adding a method name needs no change here.
TRadioGroup MakeRadioGroup(const char* name) {
  const TComponentDef* def = FindComponent(kSetDlg, name);
  TRadioGroup group(static_cast<std::int32_t>(def->Items.size()), def->ItemIndex);
  // The constructor takes only the count and the selected index, so the definition is attached
  // afterwards.
  group.Def = def;
  return group;
}

// The tick starts as the row has it, which is true for cbForce.
TCheckBox MakeCheckBox(const char* name) {
  const TComponentDef* def = FindComponent(kSetDlg, name);
  return TCheckBox{{def}, def->Checked};
}

}  // namespace

const TFormDef& SetDlgDefinition() { return kSetDlg; }

// The names are matched as text at run time, so renaming a row in kComponents means renaming it
// here too.
TSetDlg::TSetDlg()
    : Panel1{{FindComponent(kSetDlg, "Panel1")}},
      Panel2{{FindComponent(kSetDlg, "Panel2")}},
      rgMethod{MakeRadioGroup("rgMethod")},
      GroupBox1{{FindComponent(kSetDlg, "GroupBox1")}},
      cbForce{MakeCheckBox("cbForce")},
      Button1{{FindComponent(kSetDlg, "Button1")}} {}

// The presenter is asked for at each call, and its result is returned unchanged.
int TSetDlg::ShowModal() { return CurrentPresenter().ShowSetup(*this); }

}  // namespace lintavor
