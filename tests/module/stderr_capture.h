// Captures what the process writes to standard error (file descriptor 2) while it lives:
// the bug form's and the message box's text presentation on a machine without a display.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace lintavor::testing {

class TStderrCapture {
 public:
  TStderrCapture();
  ~TStderrCapture();
  TStderrCapture(const TStderrCapture&) = delete;
  TStderrCapture& operator=(const TStderrCapture&) = delete;

  // Ends the capture and returns what was written, split into lines.
  std::vector<std::string> Lines();

 private:
  void Restore();
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

// True when lines holds want as consecutive lines, in order.
bool HoldsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& want);

}  // namespace lintavor::testing
