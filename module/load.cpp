#include "module/load.h"

#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace lintavor {

void PrepareLoadingThread() {
#if defined(__i386__) || defined(__x86_64__)
  // A host of this kind starts its threads with its runtime's default control word, which
  // leaves the invalid-operation, division-by-zero and overflow exceptions unmasked, so that
  // a floating-point fault traps, to be raised as a language exception. C++ code neither
  // raises nor catches those: a trap inside the module would end the host. 0x133F keeps
  // that runtime's 64-bit precision and rounding to nearest and masks all six exceptions,
  // so that faults give infinities and not-a-numbers.
  const std::uint16_t control_word = 0x133F;
  asm volatile("fldcw %0" : : "m"(control_word));
#endif
#if defined(__x86_64__)
  _MM_SET_EXCEPTION_MASK(_MM_MASK_MASK);
#endif
}

#if !defined(_WIN32)
namespace {
__attribute__((constructor)) void OnLibraryLoad() { PrepareLoadingThread(); }
}  // namespace
#endif

}  // namespace lintavor
