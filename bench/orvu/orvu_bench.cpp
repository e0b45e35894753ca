// How fast orvu reads a large mesh and how long the module takes to stripify it, and the
// module's share of a whole run (read, module, write). The mesh: a torus knot of
// 2 x 1600 x 1000 = 3.2 million triangles, written once as binary PLY.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "host/io/file_io.h"
#include "host/io/ply_reader.h"
#include "host/io/ply_writer.h"
#include "host/module_run.h"
#include "host/shapes/torus_knot.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string& MeshFile() {
  static const std::string path = [] {
    const std::string p = (std::filesystem::temp_directory_path() / "orvu_bench_knot.ply").string();
    orvu::WriteFileAtomically(p, orvu::WritePly(orvu::MakeTorusKnot(1600, 1000), false));
    return p;
  }();
  return path;
}

const orvu::LoadedModule& Module() {
  static const orvu::LoadedModule module = orvu::LoadModule(LINTAVOR_MODULE);
  return module;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_ReadPly(benchmark::State& state) {
  const std::string& path = MeshFile();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string file = orvu::ReadWholeFile(path);
    benchmark::DoNotOptimize(orvu::ReadPly(file, path));
    bytes += static_cast<std::int64_t>(file.size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadPly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Stripify(benchmark::State& state) {
  const orvu::Mesh input = orvu::ReadPly(orvu::ReadWholeFile(MeshFile()), MeshFile());
  const auto method = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(orvu::RunModule(Module(), orvu::MakeRecord(true, method), input));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(input.triangles.size()));
  state.SetLabel(orvu::MethodName(method));
}
BENCHMARK(BM_Stripify)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole run as `orvu run knot.ply -o out.ply` makes it; module_share is the module's part.
void BM_WholeRun(benchmark::State& state) {
  const std::string out = MeshFile() + ".out.ply";
  double read = 0, module = 0, write = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    const orvu::Mesh input = orvu::ReadPly(orvu::ReadWholeFile(MeshFile()), MeshFile());
    read += Seconds(t);
    t = Clock::now();
    const orvu::Mesh result = orvu::RunModule(Module(), std::nullopt, input);
    module += Seconds(t);
    t = Clock::now();
    orvu::WriteFileAtomically(out, orvu::WritePly(result, false));
    write += Seconds(t);
  }
  std::filesystem::remove(out);
  const double n = static_cast<double>(state.iterations());
  state.counters["read_s"] = read / n;
  state.counters["module_s"] = module / n;
  state.counters["write_s"] = write / n;
  state.counters["module_share"] = module / (read + module + write);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
