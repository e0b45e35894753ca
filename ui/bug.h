// The "Bug alert!" form that reports a failure of the module.
#pragma once

#include <vector>

#include "ui/components.h"
#include "ui/form_def.h"

namespace lintavor {

// The form's definition, resource "TBUGFORM".
const TFormDef& BUGformDefinition();

class TBUGform {
 public:
  // As defined: lModule reads "module", mBug is empty.
  TBUGform();

  // Shows the form modally until Close ends it (result 1). Without a window system the
  // report goes to standard error and the call returns at once.
  int ShowModal();

  // The click on the "e-mail" link: hands "mailto:" + ContactAddress to the desktop.
  void Label4Click();

  // The form's labels, in the order in which its definition lists them: what a backend
  // shows with their captions.
  std::vector<TLabel*> Labels();

  TPanel Panel1;
  TPanel Panel2;
  TPanel Panel3;
  TImage Image1;
  TLabel Label1;
  TLabel lModule;
  TLabel Label2;
  TLabel Label3;
  TLabel Label4;
  TPanel Panel4;
  TMemo mBug;
  TButton Close;
};

// The address that fault reports go to; the about text's last line too.
inline constexpr char ContactAddress[] = "stripification-bugs@example.org";

}  // namespace lintavor
