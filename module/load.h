// What the library does to the thread that loads it.
#pragma once

namespace lintavor {

// Masks every floating-point exception on the calling thread, so that faults such as a
// division by zero give infinities and not-a-numbers instead of traps: on x86 the x87
// control word becomes 0x133F (64-bit precision, round to nearest), and on x86-64 the SSE
// exceptions are masked too. Runs when the library is loaded; the Windows entry point
// calls it on attach.
void PrepareLoadingThread();

}  // namespace lintavor
