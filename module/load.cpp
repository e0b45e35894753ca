/*
 * Sets the loading thread's floating-point state with processor instructions, and on other
 * processors does nothing; outside Windows a constructor function calls it at load.
 */
#include "module/load.h"

#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace lintavor {

void PrepareLoadingThread() {
#if defined(__i386__) || defined(__x86_64__)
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
