// MakeStrips by each method on closed tori of 100 000, 1 000 000 and 4 000 000 triangles,
// in generation order (ring by ring) and shuffled, beside meshoptimizer's meshopt_stripify
// (the same index order, restart index ~0u) on the same meshes. Reported per benchmark:
// triangles per second, peak heap bytes per triangle during the call (input mesh excluded,
// output included), strip indices per triangle and the number of strips.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bench/heap_meter.h"
#include "engine/Lintavor_main.h"
#include "tests/support/meshgen.h"

namespace lintavor::bench {
namespace {

struct TSize {
  const char* label;
  std::int32_t rings, sides;
  std::int64_t iterations;
};
constexpr TSize kSizes[] = {{"100k", 250, 200, 10}, {"1M", 1000, 500, 3}, {"4M", 2000, 1000, 1}};
const char* const kMethodNames[kMethodCount] = {"RN", "LNRN", "LS", "LNLN", "LNLS"};

// A mesh is made when first asked for and kept for every benchmark on it.
const meshgen::TMeshData& Mesh(int size, bool shuffled) {
  static std::map<std::pair<int, bool>, meshgen::TMeshData> meshes;
  auto it = meshes.find({size, shuffled});
  if (it == meshes.end()) {
    meshgen::TMeshData torus = meshgen::Torus(kSizes[size].rings, kSizes[size].sides);
    if (shuffled) torus = meshgen::Shuffled(std::move(torus), 1);
    it = meshes.emplace(std::make_pair(size, shuffled), std::move(torus)).first;
  }
  return it->second;
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void Report(benchmark::State& state, double triangles, double seconds, double peak, double indices,
            double strips) {
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["tri/s"] = benchmark::Counter(triangles * iterations / seconds);
  state.counters["B/tri"] = benchmark::Counter(peak / triangles);
  state.counters["idx/tri"] = benchmark::Counter(indices / triangles);
  state.counters["strips"] = benchmark::Counter(strips);
}

void MakeStripsBench(benchmark::State& state, int size, bool shuffled, std::int32_t method) {
  const meshgen::TMeshData& data = Mesh(size, shuffled);
  double seconds = 0;
  std::size_t peak = 0;
  std::int64_t indices = 0;
  std::int32_t strips = 0;
  for (auto _ : state) {
    TTriStrips* mesh = meshgen::MakeTriStrips(data);
    {
      // A fresh engine, so that the peak holds every table of a run.
      TEngine engine;
      engine.SeedRandom(1);
      const std::size_t before = HeapLiveBytes();
      ResetHeapPeak();
      const auto start = std::chrono::steady_clock::now();
      engine.MakeStrips(mesh, method);
      const double elapsed = Seconds(start);
      state.SetIterationTime(elapsed);
      seconds += elapsed;
      peak = std::max(peak, HeapPeakBytes() - before);
    }
    strips = mesh->StripCount;
    indices = 0;
    for (std::int32_t i = 0; i < strips; ++i) indices += mesh->Strips.get()[i].Count;
    ReleaseTriStrips(mesh);
  }
  Report(state, static_cast<double>(data.Triangles.size()), seconds, static_cast<double>(peak),
         static_cast<double>(indices), strips);
}

// meshoptimizer's scratch memory, counted like the shared heap.
std::size_t meshopt_live = 0;
std::size_t meshopt_peak = 0;

void* MeshoptAllocate(std::size_t n) {
  auto* raw = static_cast<unsigned char*>(std::malloc(n + 16));
  if (raw == nullptr) throw std::bad_alloc();
  std::memcpy(raw, &n, sizeof n);
  meshopt_live += n;
  meshopt_peak = std::max(meshopt_peak, meshopt_live);
  return raw + 16;
}

void MeshoptRelease(void* block) {
  unsigned char* raw = static_cast<unsigned char*>(block) - 16;
  std::size_t n;
  std::memcpy(&n, raw, sizeof n);
  meshopt_live -= n;
  std::free(raw);
}

void MeshoptBench(benchmark::State& state, int size, bool shuffled) {
  const meshgen::TMeshData& data = Mesh(size, shuffled);
  std::vector<unsigned int> indices;
  for (const TTriangle& t : data.Triangles) {
    for (int k = 0; k < 3; ++k) indices.push_back(static_cast<unsigned int>(t[k]));
  }
  const std::size_t bound = meshopt_stripifyBound(indices.size());
  std::vector<unsigned int> strip(bound);
  double seconds = 0;
  std::size_t written = 0;
  for (auto _ : state) {
    meshopt_peak = meshopt_live;
    const auto start = std::chrono::steady_clock::now();
    written = meshopt_stripify(strip.data(), indices.data(), indices.size(),
                               static_cast<std::size_t>(data.VertexCount), ~0u);
    const double elapsed = Seconds(start);
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  const auto restarts =
      std::count(strip.begin(), strip.begin() + static_cast<std::ptrdiff_t>(written), ~0u);
  Report(state, static_cast<double>(data.Triangles.size()), seconds,
         static_cast<double>(meshopt_peak + bound * sizeof(unsigned int)),
         static_cast<double>(written), static_cast<double>(restarts + 1));
}

}  // namespace
}  // namespace lintavor::bench

int main(int argc, char** argv) {
  using namespace lintavor::bench;
  meshopt_setAllocator(MeshoptAllocate, MeshoptRelease);
  for (bool shuffled : {false, true}) {
    for (int size = 0; size < 3; ++size) {
      const TSize& s = kSizes[size];
      const std::string mesh = std::string(shuffled ? "shuffled" : "torus") + "/" + s.label;
      for (std::int32_t method = 0; method < lintavor::kMethodCount; ++method) {
        const std::string name = "MakeStrips/" + mesh + "/" + kMethodNames[method];
        benchmark::RegisterBenchmark(name.c_str(), MakeStripsBench, size, shuffled, method)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(s.iterations);
      }
      const std::string name = "meshopt_stripify/" + mesh;
      benchmark::RegisterBenchmark(name.c_str(), MeshoptBench, size, shuffled)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(s.iterations);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
