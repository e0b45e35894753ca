/*
 * Builds the about text at compile time: JoinedSize measures the fixed lines and their breaks,
 * Join copies them into an array of exactly that size, and AboutText hands out the address of the
 * finished constant. Nothing is allocated or joined at run time, so the call cannot fail.
 */
#include "module/about_text.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "module/version.h"
#include "ui/bug.h"

namespace lintavor {
namespace {

// Line 20 is the contact address, which the bug form's link opens too.
constexpr std::string_view kLines[] = {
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
    ContactAddress,
};
static_assert(std::size(kLines) == 20);

constexpr std::string_view kBreak = "\r\n";

// The lines and the breaks between them, and the terminating zero.
constexpr std::size_t JoinedSize() {
  // Twenty lines have 19 breaks of two characters, so 38 + 1 is added to the lengths of the lines.
  std::size_t size = kBreak.size() * (std::size(kLines) - 1) + 1;
  for (std::string_view line : kLines) size += line.size();
  return size;
}

constexpr std::array<char, JoinedSize()> Join() {
  std::array<char, JoinedSize()> text{};
  std::size_t at = 0;
  const auto append = [&](std::string_view part) {
    for (char c : part) text[at++] = c;
  };
  for (std::size_t i = 0; i < std::size(kLines); ++i) {
    // The break goes before each line but the first, matching the 19 counted above; a write past
    // the array would stop the compilation.
    if (i > 0) append(kBreak);
    append(kLines[i]);
  }
  text[at] = '\0';
  return text;
}

constexpr std::array<char, JoinedSize()> kAboutText = Join();

}  // namespace

const char* AboutText() noexcept { return kAboutText.data(); }

}  // namespace lintavor
