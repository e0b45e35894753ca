// The "Bug alert!" form that reports a failure of the module.
#pragma once

#include <string>
#include <vector>

namespace lintavor {

struct TLabel {
  std::string Caption;
};

struct TMemo {
  std::vector<std::string> Lines;
};

class TBUGform {
 public:
  // As defined: lModule reads "module", mBug is empty.
  TBUGform();

  // Shows the form modally until Close ends it (result 1). Without a window system the
  // report goes to standard error and the call returns at once.
  int ShowModal();

  // The click on the "e-mail" link: hands "mailto:" + ContactAddress to the desktop.
  void Label4Click();

  TLabel lModule{"module"};
  TMemo mBug;
};

// The address that fault reports go to.
extern const char* const ContactAddress;

}  // namespace lintavor
