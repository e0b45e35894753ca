// Loading and unloading liblintavor. Each test needs a process in which the library has
// not been loaded yet, so this binary holds nothing else.
#include <dlfcn.h>
#include <fenv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/module/host_records.h"
#include "tests/module/loaded_module.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace lintavor::testing {
namespace {

#if defined(__i386__) || defined(__x86_64__)
std::uint16_t X87ControlWord() {
  std::uint16_t word;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}
#endif

// The thread traps on division by zero until the library is loaded; afterwards the
// division gives an infinity (a trap would end the test with SIGFPE).
TEST(HostLoad, MasksFloatingPointTrapsOnTheLoadingThread) {
  feenableexcept(FE_DIVBYZERO | FE_INVALID);
  ASSERT_NE(fegetexcept() & FE_DIVBYZERO, 0);
  TLoadedModule module;
  volatile double zero = 0.0;
  const double quotient = 1.0 / zero;
  EXPECT_TRUE(std::isinf(quotient));
  EXPECT_GT(quotient, 0.0);
#if defined(__i386__) || defined(__x86_64__)
  // Bit 6 is reserved and reads back as set whatever was loaded.
  EXPECT_EQ(X87ControlWord() & ~0x40, 0x133F);
#endif
#if defined(__x86_64__)
  EXPECT_EQ(_mm_getcsr() & _MM_MASK_MASK, static_cast<unsigned>(_MM_MASK_MASK));
#endif
}

// Unloading releases the engine's tables (the sanitizer build's leak checker would report
// them) and a new load starts with nothing held.
TEST(HostLoad, UnloadsAfterARunAndLoadsAgainEmpty) {
  setenv("DISPLAY", "", 1);
  for (int load = 0; load < 2; ++load) {
    TLoadedModule module;
    EXPECT_EQ(module.FreeData(nullptr), 0);
    THostInput input = MakeInput(MakeGrid2x2());
    TDataList* output = module.Main(nullptr, input.List, nullptr);
    ASSERT_NE(output, nullptr);
    TLoadedModule::ReleaseOutput(output);
    EXPECT_EQ(module.FreeData(nullptr), 0);
    ReleaseInput(input);
  }
  EXPECT_EQ(dlopen(LINTAVOR_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the library stayed loaded";
}

}  // namespace
}  // namespace lintavor::testing
