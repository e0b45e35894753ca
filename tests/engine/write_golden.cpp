// Writes the golden file's text to standard output:
//   engine_golden_writer > tests/engine/golden_strips.txt
// Run it only when the engine's strips are meant to change.
#include <cstdio>

#include "tests/engine/golden_corpus.h"

int main() {
  for (const lintavor::golden::TGoldenLine& line : lintavor::golden::ComputeGoldenLines()) {
    std::printf("%s\n", lintavor::golden::FormatLine(line).c_str());
  }
  return 0;
}
