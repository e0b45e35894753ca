// The resident set from /proc/self/statm (its second field, in pages), before and after
// malloc_trim, which hands every free page of the C library's heaps back to the system.
#include <malloc.h>
#include <unistd.h>

#include <fstream>

#include "tests/soak/process_memory.h"

namespace lintavor::soak {
namespace {

std::int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

const char* const kProcessMemoryName = "resident memory";

TProcessMemory MeasureProcessMemory() {
  TProcessMemory memory;
  memory.Bytes = ResidentBytes();
  malloc_trim(0);
  memory.Trimmed = ResidentBytes();
  return memory;
}

}  // namespace lintavor::soak
