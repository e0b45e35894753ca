// The setup dialog: the selection method and the force flag, confirmed with OK.
#pragma once

#include "ui/components.h"
#include "ui/form_def.h"

namespace lintavor {

// The dialog's definition, resource "TSETDLG".
const TFormDef& SetDlgDefinition();

class TSetDlg {
 public:
  // As defined: "LNLN" selected and cbForce ticked.
  TSetDlg();

  // Shows the dialog modally: 1 when OK (or Enter) closed it, 2 when it ended any other
  // way. Throws std::runtime_error when no window can be shown.
  int ShowModal();

  TPanel Panel1;
  TPanel Panel2;
  TRadioGroup rgMethod;
  TGroupBox GroupBox1;
  TCheckBox cbForce;
  TButton Button1;
};

}  // namespace lintavor
