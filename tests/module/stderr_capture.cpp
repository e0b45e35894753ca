/*
 * Points descriptor 2 at an unnamed temporary file, then puts the original back and reads the file
 * as lines.
 */
#include "tests/module/stderr_capture.h"

#include <unistd.h>

#include <algorithm>

namespace lintavor::testing {

TStderrCapture::TStderrCapture() : file_(std::tmpfile()) {
  // Text buffered earlier must go out first, or it would land in the capture.
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  dup2(fileno(file_), STDERR_FILENO);
}

TStderrCapture::~TStderrCapture() {
  Restore();
  std::fclose(file_);
}

void TStderrCapture::Restore() {
  // Lines() and the destructor both come here; -1 makes the second call do nothing.
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  saved_ = -1;
}

std::vector<std::string> TStderrCapture::Lines() {
  Restore();
  std::vector<std::string> lines;
  std::string line;
  std::rewind(file_);
  for (int c; (c = std::fgetc(file_)) != EOF;) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  // A last line without a newline still counts.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool HoldsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want) {
  return std::search(lines.begin(), lines.end(), want.begin(), want.end()) != lines.end();
}

}  // namespace lintavor::testing
