// The text presentation of the forms, for a machine with no window system.
#pragma once

#include <cstdio>
#include <string>

#include "ui/bug.h"

namespace lintavor {

// The request of the bug form as one sentence, with the contact address after the link's
// word: "Please send an e-mail to <address> with the bug description and, Orvu scheme,
// and input data, if possible."
std::string BugRequestText(const TBUGform& form, const char* address);

// Writes the bug form to out, one item per line: the caption "Bug alert!", the heading,
// the version line (lModule), the request with ContactAddress, then every memo line.
void WriteBugReport(const TBUGform& form, std::FILE* out);

// Writes a message box as the line "<caption>: <text>", e.g. "Error: Memory error".
void WriteMessageBox(const char* caption, const char* text, std::FILE* out);

}  // namespace lintavor
