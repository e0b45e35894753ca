// The soak: many runs of the built module, loaded as a host loads it, on random meshes, each
// followed by the releases a host makes (the output list and item, Lintavor_FREE_DATA, its
// own input and block). Every run's output is checked in full. The process's memory is
// sampled every 100 runs, after a run on a small fixed mesh; once the first 100 runs have
// brought every heap to its working size, it must not grow.
//
// Usage: lintavor_soak [gtest flags] [RUNS [SEED]]   (RUNS above 100, default 10000)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/module/loaded_module.h"
#include "tests/module/stderr_capture.h"
#include "tests/soak/process_memory.h"
#include "tests/soak/soak_check.h"
#include "tests/soak/soak_input.h"

namespace lintavor::soak {
namespace {

constexpr int kSettlingRuns = 100;
constexpr int kSampleEvery = 100;
constexpr std::int64_t kAllowedGrowth = 1000 * 1000;
// AddressSanitizer holds freed blocks in quarantine: its build checks every run, but its
// memory figures say nothing about the module.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kMemoryJudged = false;
#else
constexpr bool kMemoryJudged = true;
#endif

int g_runs = 10000;
std::uint64_t g_seed = 1;

// One run as the host makes it, checked, then the host's releases: the output list and
// item, Lintavor_FREE_DATA, its input and block. Returns what was wrong, or "".
std::string Cycle(testing::TLoadedModule& module, TSoakInput& in) {
  const testing::TSnapshot before = testing::Snapshot(in.Input, in.Block.Block);
  testing::TStderrCapture capture;
  TDataList* output = module.Main(in.Block.Block, in.Input.List, nullptr);
  const std::vector<std::string> report = capture.Lines();
  const std::string failure = in.RefusalLines != nullptr
                                  ? CheckRefused(in, output, before, report)
                                  : CheckStripped(in, output, before, report);
  testing::TLoadedModule::ReleaseOutput(output);
  const std::int32_t freed = module.FreeData(nullptr);
  ReleaseSoakInput(in);
  return !failure.empty() || freed == 0 ? failure
                                        : "Lintavor_FREE_DATA gave " + std::to_string(freed);
}

// The memory after a run on the 2 by 2 grid: the engine's tables, which outlive a run at
// the size of its mesh, are then the same few bytes at every sample.
TProcessMemory SampleMemory(testing::TLoadedModule& module) {
  TSoakInput probe;
  probe.Input = testing::MakeInput(testing::MakeGrid2x2());
  probe.Block = testing::MakeBlock(1, 3);
  probe.Oriented = true;
  const std::string failure = Cycle(module, probe);
  EXPECT_EQ(failure, "") << "the run on the 2 by 2 grid";
  return MeasureProcessMemory();
}

// The samples after the settling runs, every kSampleEvery runs and after the last.
struct TMemoryTrend {
  TProcessMemory Settled, Last, Highest;
  void Add(const TProcessMemory& m) {
    Last = m;
    Highest.Bytes = std::max(Highest.Bytes, m.Bytes);
    Highest.Trimmed = std::max(Highest.Trimmed, m.Trimmed);
  }
};

void PrintTrend(const char* what, std::int64_t settled, std::int64_t last, std::int64_t highest) {
  std::printf(
      "soak: %s %s after run %d: %lld bytes; at the end: %lld (%+lld); highest sample: %lld "
      "(%+lld)\n",
      kProcessMemoryName, what, kSettlingRuns, static_cast<long long>(settled),
      static_cast<long long>(last), static_cast<long long>(last - settled),
      static_cast<long long>(highest), static_cast<long long>(highest - settled));
}

TEST(Soak, RunsOnRandomMeshesHoldAndMemoryStaysFlat) {
  testing::TLoadedModule& module = testing::Module();
  ASSERT_NE(module.Main, nullptr);
  ASSERT_NE(module.FreeData, nullptr);
  std::mt19937_64 random(g_seed);
  TMemoryTrend trend;
  std::int64_t triangles = 0;
  int refused = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int run = 0; run < g_runs; ++run) {
    TSoakInput in = MakeSoakInput(random, run % 10 == 9);
    const std::string description = in.Description;
    if (in.RefusalLines != nullptr) {
      ++refused;
    } else {
      triangles += in.Input.Mesh->TriangleCount;
    }
    const std::string failure = Cycle(module, in);
    ASSERT_EQ(failure, "") << "run " << run << " (seed " << g_seed << "): " << description;
    if (run + 1 == kSettlingRuns) trend.Settled = SampleMemory(module);
    if (run + 1 > kSettlingRuns && ((run + 1) % kSampleEvery == 0 || run + 1 == g_runs)) {
      trend.Add(SampleMemory(module));
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("soak: %d runs (%d refused, %lld triangles stripped) in %.1f s, seed %llu\n", g_runs,
              refused, static_cast<long long>(triangles), seconds,
              static_cast<unsigned long long>(g_seed));
  PrintTrend("as it stands", trend.Settled.Bytes, trend.Last.Bytes, trend.Highest.Bytes);
  PrintTrend("with the heaps' free pages returned", trend.Settled.Trimmed, trend.Last.Trimmed,
             trend.Highest.Trimmed);
  // No sample after the settling runs, the last included, may lie 1 MB above them.
  const std::int64_t growth = trend.Highest.Trimmed - trend.Settled.Trimmed;
  ::testing::Test::RecordProperty("growth_bytes", std::to_string(growth));
  if (kMemoryJudged) {
    EXPECT_LT(growth, kAllowedGrowth) << kProcessMemoryName << " grew";
  } else {
    std::printf("soak: memory not judged: AddressSanitizer keeps freed blocks\n");
  }
}

}  // namespace
}  // namespace lintavor::soak

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) lintavor::soak::g_runs = std::atoi(argv[1]);
  if (argc > 2) lintavor::soak::g_seed = std::strtoull(argv[2], nullptr, 10);
  if (argc > 3 || lintavor::soak::g_runs <= lintavor::soak::kSettlingRuns) {
    std::fprintf(stderr, "usage: lintavor_soak [gtest flags] [RUNS [SEED]]   (RUNS above %d)\n",
                 lintavor::soak::kSettlingRuns);
    return 2;
  }
  // Without a display the module's bug form is text on standard error, which the soak
  // reads, rather than a window that waits for a click.
#ifndef _WIN32
  setenv("DISPLAY", "", 1);
#endif
  return RUN_ALL_TESTS();
}
