/*
 * Checks the plain text written for the bug form and the message box. Captured gives back
 * everything the writer put out, so the comparisons cover line order and the final newline too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ui/bug.h"
#include "ui/text_report.h"

namespace lintavor {
namespace {

// What a writer put into a temporary file.
template <typename Write>
std::string Captured(Write write) {
  std::FILE* file = std::tmpfile();
  write(file);
  // The file starts empty, so the position after writing is the length: 20 for "Error: Memory
  // error" and its newline. It must be taken before the rewind, which is itself required between
  // writing and reading one stream.
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  // Cuts the string to what was really read.
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

TEST(TextReport, BugFormIsWrittenOneItemPerLine) {
  TBUGform form;
  form.lModule.Caption = "Lintavor version 0.8.2 (5/2002)";
  form.mBug.Lines = {"where: Lintavor_MAIN_MODULE_FUNC", "part: Setup parameters"};
  EXPECT_EQ(Captured([&](std::FILE* out) { WriteBugReport(form, out); }),
            "Bug alert!\n"
            "There's probably a bug in module:\n"
            "Lintavor version 0.8.2 (5/2002)\n"
            "Please send an e-mail to stripification-bugs@example.org with the bug description "
            "and, Orvu scheme, and input data, if possible.\n"
            "where: Lintavor_MAIN_MODULE_FUNC\n"
            "part: Setup parameters\n");
}

TEST(TextReport, MessageBoxIsCaptionAndText) {
  EXPECT_EQ(Captured([](std::FILE* out) { WriteMessageBox("Error", "Memory error", out); }),
            "Error: Memory error\n");
}

}  // namespace
}  // namespace lintavor
