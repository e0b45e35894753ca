// The process's own memory as the system counts it: resident bytes on Linux, private bytes
// (the commit charge) on Windows.
#pragma once

#include <cstdint>

namespace lintavor::soak {

struct TProcessMemory {
  std::int64_t Bytes = 0;  // as it stands
  // After the heaps have handed their free pages back to the system: what the process's
  // live blocks take. The C library keeps freed pages for later requests, as many as the
  // order of earlier block sizes left behind, which hides any trend in Bytes.
  std::int64_t Trimmed = 0;
};

// What the figures count, for the report.
extern const char* const kProcessMemoryName;

TProcessMemory MeasureProcessMemory();

}  // namespace lintavor::soak
