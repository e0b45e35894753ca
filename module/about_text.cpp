#include "module/about_text.h"

#include <iterator>
#include <string>

#include "module/version.h"
#include "ui/bug.h"

namespace lintavor {
namespace {

// Lines 1 to 19; line 20 is the contact address, which the bug form's link opens too.
constexpr const char* kLines[] = {
    "Developed at:",
    "Laboratory of Surface Modelling, 2002",
    "Department of Computer Graphics and Geometry",
    "Faculty of Applied Informatics, Varnholm Technical University",
    "Kestrel Lane 14",
    "VT-611 42 Varnholm",
    "Republic of Aldria",
    "phone: +00 555 014 220",
    "fax: +00 555 014 229",
    "http://surfaces.example.org/",
    "",
    "Stripification",
    LINTAVOR_VERSION_TEXT,
    "",
    "Project SM-17/2001: Compact transmission of triangle meshes",
    "project leader: Prof. Edda Morwen",
    "",
    "Author:",
    "Tobin Aslek (supervisor Prof. Edda Morwen)",
};
static_assert(std::size(kLines) == 19);

std::string JoinAboutText() {
  std::string text;
  for (const char* line : kLines) {
    text += line;
    text += "\r\n";
  }
  text += ContactAddress;
  return text;
}

}  // namespace

const char* AboutText() {
  static const std::string text = JoinAboutText();
  return text.c_str();
}

}  // namespace lintavor
