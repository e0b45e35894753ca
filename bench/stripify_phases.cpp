// Time by phase of one engine run on a grid and on the same grid shuffled: the module's
// data exchange copy (vertices and triangles, on worker threads like the module's),
// BuildAdjacency, the builder's set-up (SetUpBuild: the check of the triangles' order,
// their renumbering where it asks for one, then Links and the buckets; the first two are
// also shown alone) and, for each method, the
// whole MakeStrips and the strip building itself, timed alone, beside meshoptimizer's whole
// meshopt_stripify on the same mesh (raw index order, restart index ~0u). Medians of several
// runs, in milliseconds.
//
//   stripify_phases [quads across] [quads up] [runs]     default 1000 1000 3: 2 000 000 triangles
//   stripify_phases W H RUNS sphere|bipyramid             W slices and H stacks; two fans of
//                                                         W * H triangles each (as module_time)
//   stripify_phases file PATH RUNS                        a triangle file (bench/triangle_file.h)
//
// The parallel phases use the threads that LINTAVOR_THREADS or the machine gives (workers.h).
//
// Under valgrind --tool=callgrind the same phases appear as the engine's functions. The
// Windows build (run under Wine) has no meshoptimizer and leaves its column out.
#ifdef LINTAVOR_WITH_MESHOPT
#include <meshoptimizer.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/triangle_file.h"
#include "engine/Lintavor_main.h"
#include "engine/engine_core.h"
#include "engine/workers.h"
#include "mesh/shared_heap.h"
#include "tests/support/meshgen.h"

namespace lintavor::bench {
namespace {

// Each run is marked as the module marks its runs, so that the shared heap serves it as it
// serves the module's; what the runs kept goes back before the next phase.
double MedianMs(int runs, const std::function<double()>& run) {
  std::vector<double> seconds;
  for (int r = 0; r < runs; ++r) {
    const TSharedHeapRun heap_run;
    seconds.push_back(run());
  }
  ReleaseKeptBlocks();
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2] * 1e3;
}

double Seconds(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Profile(const char* name, const meshgen::TMeshData& data, int runs) {
  TTriStrips* input = meshgen::MakeTriStrips(data);
  // The module's runs keep a run's large blocks for the next one: the first copy writes
  // fresh pages, the later ones those of the copy before.
  std::vector<double> copies;
  for (int r = 0; r < std::max(runs, 2); ++r) {
    const TSharedHeapRun run;
    TTriStrips* output = CreateTriStrips();
    copies.push_back(Seconds([&] {
      TWorkers workers(ThreadBudget());
      CopyFirstInParts(output->Vertices, input->Vertices.get(), input->VertexCount, workers);
      CopyFirstInParts(output->Triangles, input->Triangles.get(), input->TriangleCount, workers);
    }));
    ReleaseTriStrips(output);
  }
  ReleaseKeptBlocks();
  const double fresh_copy = copies[0] * 1e3;
  std::sort(copies.begin() + 1, copies.end());
  const double copy = copies[1 + (copies.size() - 1) / 2] * 1e3;
  const double adjacency = MedianMs(runs, [&] {
    TEngineCore engine;
    engine.CurrentMesh = input;
    return Seconds([&] { engine.BuildAdjacency(); });
  });
  // The set-up by its steps, on workers started beforehand as a run's are: the check of the
  // triangles' order, the renumbering where the check asks for it, and the whole set-up
  // (the check, the renumbering and the renumbered or plain tables).
  bool renumbered = false;
  const auto set_up_step = [&](const std::function<void(TEngineCore&)>& step) {
    return MedianMs(runs, [&] {
      TWorkers workers(ThreadBudget());
      TEngineCore engine;
      engine.CallWorkers = &workers;
      engine.CurrentMesh = input;
      engine.BuildAdjacency();
      renumbered =
          engine.Renumbering.PoorLocality(engine.Adjacency.Table(), input->TriangleCount, workers);
      const double s = Seconds([&] { step(engine); });
      engine.CallWorkers = nullptr;
      return s;
    });
  };
  const double check = set_up_step([](TEngineCore& engine) {
    engine.Renumbering.PoorLocality(engine.Adjacency.Table(), engine.CurrentMesh->TriangleCount,
                                    *engine.CallWorkers);
  });
  const double renumbering = renumbered ? set_up_step([](TEngineCore& engine) {
    engine.Renumbering.FillRenumber(*engine.CurrentMesh, engine.Adjacency.Table(),
                                    *engine.CallWorkers);
  })
                                        : 0.0;
  const double setup = set_up_step([](TEngineCore& engine) { engine.SetUpBuild(kLNLN); });
  const double triangles = static_cast<double>(data.Triangles.size());
  std::printf(
      "%s, %.0f triangles: copy %.1f ms (%.1f ms on fresh pages), adjacency %.1f ms,"
      " set-up %.1f ms (order check %.2f ms, %s)",
      name, triangles, copy, fresh_copy, adjacency, setup, check,
      renumbered ? "renumbered" : "kept the mesh's order");
#ifdef LINTAVOR_WITH_MESHOPT
  std::vector<unsigned int> indices;
  for (const TTriangle& t : data.Triangles) {
    for (int k = 0; k < 3; ++k) indices.push_back(static_cast<unsigned int>(t[k]));
  }
  std::vector<unsigned int> strip(meshopt_stripifyBound(indices.size()));
  const double meshopt = MedianMs(runs, [&] {
    return Seconds([&] {
      meshopt_stripify(strip.data(), indices.data(), indices.size(),
                       static_cast<std::size_t>(data.VertexCount), ~0u);
    });
  });
  std::printf("; meshopt_stripify %.1f ms", meshopt);
#endif
  std::printf("\n");
  if (renumbered) std::printf("  renumbering %.1f ms of the set-up\n", renumbering);
  for (std::int32_t method = 0; method < kMethodCount; ++method) {
    const double total = MedianMs(runs, [&] {
      TTriStrips* mesh = meshgen::MakeTriStrips(data);
      TEngine engine;
      engine.SeedRandom(1);
      const double s = Seconds([&] { engine.MakeStrips(mesh, method); });
      ReleaseTriStrips(mesh);
      return s;
    });
    const double building = MedianMs(runs, [&] {
      TTriStrips* mesh = meshgen::MakeTriStrips(data);
      TEngineCore engine;
      engine.SeedRandom(1);
      engine.CurrentMesh = mesh;
      engine.BuildAdjacency();
      engine.SetUpBuild(method);
      const double s = Seconds([&] { engine.BuildEveryStrip(); });
      ReleaseTriStrips(mesh);
      return s;
    });
    std::printf("  %-4s MakeStrips %7.1f ms (%5.2f M triangles/s), strip building %7.1f ms\n",
                kMethodNames[method], total, triangles / total / 1e3, building);
  }
  ReleaseTriStrips(input);
}

}  // namespace
}  // namespace lintavor::bench

int main(int argc, char** argv) {
  using namespace lintavor;
  if (argc == 4 && std::string(argv[1]) == "file") {
    bench::Profile(argv[2], bench::ReadTriangleFile(argv[2]), std::atoi(argv[3]));
    return 0;
  }
  const std::int32_t w = argc > 1 ? std::atoi(argv[1]) : 1000;
  const std::int32_t h = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  const std::string kind = argc > 4 ? argv[4] : "grid";
  if (kind == "sphere") {
    bench::Profile("sphere", meshgen::Sphere(w, h), runs);
    return 0;
  }
  if (kind == "bipyramid") {
    bench::Profile("bipyramid", meshgen::Sphere(2, w * h), runs);
    return 0;
  }
  meshgen::TMeshData grid = meshgen::Grid(w, h);
  bench::Profile("grid", grid, runs);
  bench::Profile("shuffled grid", meshgen::Shuffled(std::move(grid), 1), runs);
  return 0;
}
