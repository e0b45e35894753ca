// What the benchmarks' shared heap has handed out: live bytes now and the most at any one
// time since the last ResetHeapPeak.
#pragma once

#include <cstddef>

namespace lintavor::bench {

std::size_t HeapLiveBytes();
std::size_t HeapPeakBytes();
void ResetHeapPeak();  // the peak restarts from the live bytes

}  // namespace lintavor::bench
