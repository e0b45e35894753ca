// The private bytes (commit charge) of GetProcessMemoryInfo's extended counters, before
// and after HeapCompact on every heap of the process.
#include <windows.h>
// psapi.h needs the types of windows.h.
#include <psapi.h>

#include <algorithm>
#include <vector>

#include "tests/soak/process_memory.h"

namespace lintavor::soak {
namespace {

std::int64_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                            sizeof counters)) {
    return -1;
  }
  // PagefileUsage holds the same commit charge; Wine fills only that one, and Windows 7
  // and earlier only PrivateUsage.
  const SIZE_T bytes = counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.PagefileUsage;
  return static_cast<std::int64_t>(bytes);
}

void CompactHeaps() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr));
  const DWORD found = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  heaps.resize(std::min<std::size_t>(heaps.size(), found));
  for (HANDLE heap : heaps) HeapCompact(heap, 0);
}

}  // namespace

const char* const kProcessMemoryName = "private bytes";

TProcessMemory MeasureProcessMemory() {
  TProcessMemory memory;
  memory.Bytes = PrivateBytes();
  CompactHeaps();
  memory.Trimmed = PrivateBytes();
  return memory;
}

}  // namespace lintavor::soak
