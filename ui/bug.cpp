#include "ui/bug.h"

#include "ui/beetle.h"
#include "ui/presenter.h"

namespace lintavor {

namespace {

using K = TComponentKind;

// One row per component, the way a form file lists them.
// clang-format off
constexpr TComponentDef kComponents[] = {
    {.Kind = K::Panel, .Name = "Panel1", .Parent = nullptr, .Left = 0, .Top = 0, .Width = 442,
     .Height = 362, .Align = alClient, .Caption = "Panel1", .TabOrder = 0, .BorderWidth = 5,
     .BevelOuter = bvRaised, .BevelWidth = 1},
    {.Kind = K::Panel, .Name = "Panel2", .Parent = "Panel1", .Left = 6, .Top = 6, .Width = 430,
     .Height = 350, .Align = alClient, .Caption = "", .TabOrder = 0,
     .BevelOuter = bvLowered},
    {.Kind = K::Panel, .Name = "Panel3", .Parent = "Panel2", .Left = 1, .Top = 1, .Width = 428,
     .Height = 88, .Align = alTop, .Caption = "", .TabOrder = 0,
     .BevelOuter = bvRaised},
    {.Kind = K::Image, .Name = "Image1", .Parent = "Panel3", .Left = 4, .Top = 4, .Width = 84,
     .Height = 80, .AutoSize = true, .Transparent = true, .Picture = &BeetlePicture},
    {.Kind = K::Label, .Name = "Label1", .Parent = "Panel3", .Left = 96, .Top = 8, .Width = 193,
     .Height = 13, .Caption = "There's probably a bug in module:", .FontStyle = fsBold,
     .AutoSize = true},
    {.Kind = K::Label, .Name = "lModule", .Parent = "Panel3", .Left = 144, .Top = 24, .Width = 41,
     .Height = 13, .Caption = "module", .FontStyle = fsBold, .AutoSize = true},
    {.Kind = K::Label, .Name = "Label2", .Parent = "Panel3", .Left = 96, .Top = 40, .Width = 314,
     .Height = 13,
     .Caption = "Please send an e-mail with the bug description and, Orvu scheme, ",
     .AutoSize = true},
    {.Kind = K::Label, .Name = "Label3", .Parent = "Panel3", .Left = 96, .Top = 56, .Width = 126,
     .Height = 13, .Caption = "and input data, if possible. ", .AutoSize = true},
    {.Kind = K::Label, .Name = "Label4", .Parent = "Panel3", .Left = 172, .Top = 40, .Width = 27,
     .Height = 13, .Caption = "e-mail", .FontStyle = fsUnderline, .FontColor = clBlue,
     .AutoSize = true, .Cursor = crHandPoint, .OnClick = "Label4Click"},
    {.Kind = K::Button, .Name = "Close", .Parent = "Panel3", .Left = 344, .Top = 8, .Width = 75,
     .Height = 25, .Caption = "Close", .TabOrder = 0, .ModalResult = 1},
    {.Kind = K::Panel, .Name = "Panel4", .Parent = "Panel2", .Left = 1, .Top = 89, .Width = 428,
     .Height = 260, .Align = alClient, .Caption = "Panel4", .TabOrder = 1, .BorderWidth = 5,
     .BevelOuter = bvRaised},
    {.Kind = K::Memo, .Name = "mBug", .Parent = "Panel4", .Left = 6, .Top = 6, .Width = 416,
     .Height = 248, .Align = alClient, .TabOrder = 0},
};
// clang-format on

constexpr TFormDef kBUGform{
    .Resource = "TBUGFORM",
    .ObjectName = "BUGform",
    .ClassName = "TBUGform",
    .Caption = "Bug alert!",
    .ClientWidth = 442,
    .ClientHeight = 362,
    .BorderStyle = bsToolWindow,
    .BorderIcons = false,
    .Position = poDesigned,
    .Left = 366,
    .Top = 164,
    .Color = clBtnFace,
    .Font = kDialogFont,
    .Components = kComponents,
};

// Caption becomes the label's own string, so setting lModule.Caption changes what is shown while
// the row keeps its "module". Def goes on referring to the shared row.
TLabel MakeLabel(const char* name) {
  const TComponentDef* def = FindComponent(kBUGform, name);
  return TLabel{{def}, def->Caption};
}

}  // namespace

const TFormDef& BUGformDefinition() { return kBUGform; }

// Each name must match a row of the table exactly; one that has no row makes FindComponent throw,
// and no form is constructed.
TBUGform::TBUGform()
    : Panel1{{FindComponent(kBUGform, "Panel1")}},
      Panel2{{FindComponent(kBUGform, "Panel2")}},
      Panel3{{FindComponent(kBUGform, "Panel3")}},
      Image1{{FindComponent(kBUGform, "Image1")}},
      Label1{MakeLabel("Label1")},
      lModule{MakeLabel("lModule")},
      Label2{MakeLabel("Label2")},
      Label3{MakeLabel("Label3")},
      Label4{MakeLabel("Label4")},
      Panel4{{FindComponent(kBUGform, "Panel4")}},
      mBug{{FindComponent(kBUGform, "mBug")}, {}},
      Close{{FindComponent(kBUGform, "Close")}} {}

// Goes through the table and picks the field for each label row, so the result follows the rows
// whatever the order of members. The pointers refer to this form's own fields and are valid only
// while it lives.
std::vector<TLabel*> TBUGform::Labels() {
  TLabel* const members[] = {&Label1, &lModule, &Label2, &Label3, &Label4};
  std::vector<TLabel*> labels;
  for (const TComponentDef& def : kBUGform.Components) {
    if (def.Kind != TComponentKind::Label) continue;
    for (TLabel* label : members) {
      // Compares addresses, not names: a field whose Def pointed to a copy of the row would drop
      // out, and its caption would not reach the window.
      if (label->Def == &def) labels.push_back(label);
    }
  }
  return labels;
}

int TBUGform::ShowModal() { return CurrentPresenter().ShowBug(*this); }

void TBUGform::Label4Click() { CurrentPresenter().OpenMailto(*this, ContactAddress); }

}  // namespace lintavor
