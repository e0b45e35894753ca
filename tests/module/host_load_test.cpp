// Loading and unloading liblintavor. Each test needs a process in which the library has
// not been loaded yet, so this binary holds nothing else.
#include <dlfcn.h>
#include <fenv.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>

#include "tests/module/host_records.h"
#include "tests/module/loaded_module.h"
#include "tests/support/meshgen.h"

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

// The bytes the C library's heap has handed out and not had back, small blocks and mapped
// ones alike.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// Each load's run leaves the engine's tables and the shared heap's kept blocks (a mesh
// large enough for blocks of a megabyte and more), and the host's output mesh, which
// unloading leaves to the host: it stays readable after the unload, and once the host has
// released it, every unload has left the heap as the first unload left it. The first load
// brings in the libraries the module needs, which stay loaded.
TEST(HostLoad, EachUnloadReleasesWhatTheLibraryHeld) {
  setenv("DISPLAY", "", 1);
  constexpr int kLoads = 5;
  const meshgen::TMeshData grid = meshgen::Grid(400, 400);
  std::size_t after_first = 0;
  for (int load = 0; load < kLoads; ++load) {
    THostInput input = MakeInput(meshgen::MakeTriStrips(grid));
    TDataList* output = nullptr;
    {
      TLoadedModule module;
      output = module.Main(nullptr, input.List, nullptr);
      ASSERT_NE(output, nullptr);
    }
    ASSERT_EQ(dlopen(LINTAVOR_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the library stayed loaded";
    auto* mesh = static_cast<TTriStrips*>(output->Items.get()->Data.get());
    EXPECT_EQ(StripTriangles(*mesh), MeshTriangles(*input.Mesh)) << "load " << load;
    ReleaseTriStrips(mesh);
    TLoadedModule::ReleaseOutput(output);
    ReleaseInput(input);
    if (load == 0) {
      after_first = HeapInUse();
    } else {
      // Far less than one of the run's tables: a table or kept block left by any unload
      // would show.
      EXPECT_LE(HeapInUse(), after_first + (std::size_t{64} << 10)) << "after load " << load;
    }
  }
}

}  // namespace
}  // namespace lintavor::testing
