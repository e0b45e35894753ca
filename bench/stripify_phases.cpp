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
//   stripify_phases W H RUNS sphere|bipyramid             W stacks and H slices; two fans of
//                                                         W * H triangles each (as module_time)
//   stripify_phases file PATH RUNS                        a triangle file (bench/triangle_file.h)
//
// Anything else (--help among it) prints the usage, and arguments that name no mesh are
// refused, before any mesh is made.
//
// The parallel phases use the threads that LINTAVOR_THREADS or the machine gives (workers.h).
//
// Under valgrind --tool=callgrind the same phases appear as the engine's functions. The
// Windows build (run under Wine) has no meshoptimizer and leaves its column out.
#ifdef LINTAVOR_WITH_MESHOPT
#include <meshoptimizer.h>
#endif

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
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
    engine.UseMesh(input);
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
      engine.UseMesh(input);
      engine.BuildAdjacency();
      renumbered =
          engine.Renumbering.PoorLocality(engine.Adjacency.Table(), input->TriangleCount, workers);
      const double s = Seconds([&] { step(engine); });
      engine.CallWorkers = nullptr;
      return s;
    });
  };
  const double check = set_up_step([](TEngineCore& engine) {
    engine.Renumbering.PoorLocality(engine.Adjacency.Table(), engine.Input.TriangleCount,
                                    *engine.CallWorkers);
  });
  const double renumbering = renumbered ? set_up_step([](TEngineCore& engine) {
    engine.Renumbering.FillRenumber(engine.Input, engine.Adjacency.Table(), *engine.CallWorkers);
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
      engine.UseMesh(mesh);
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

constexpr const char* kUsage =
    "usage: stripify_phases [W H [RUNS [grid|sphere|bipyramid]]]\n"
    "  grid: W by H quads, then the same grid shuffled (default 1000 1000 3 grid)\n"
    "  sphere: W stacks (at least 2) and H slices (at least 3)\n"
    "  bipyramid: two fans of W * H triangles each (W * H at least 3)\n"
    "       stripify_phases file PATH RUNS\n"
    "  a triangle file, as mesh_buffer writes one\n";

// What the command line asks for; kind is grid, sphere or bipyramid.
struct TArguments {
  std::int32_t W = 1000;
  std::int32_t H = 1000;
  int Runs = 3;
  std::string Kind = "grid";
};

// text as a whole number from 1 to limit, or nothing.
std::optional<std::int64_t> Positive(const char* text, std::int64_t limit) {
  std::int64_t value = 0;
  const char* end = text + std::strlen(text);
  const auto [last, error] = std::from_chars(text, end, value);
  if (error != std::errc() || last != end || value < 1 || value > limit) return std::nullopt;
  return value;
}

// The triangles that kind makes of w and h.
std::int64_t TriangleCount(const std::string& kind, std::int64_t w, std::int64_t h) {
  if (kind == "sphere") return 2 * h * (w - 1);
  return 2 * w * h;
}

// The arguments, or nothing when they name no mesh that a run can take.
std::optional<TArguments> ParseArguments(int argc, char** argv) {
  TArguments a;
  if (argc > 5) return std::nullopt;
  const std::optional<std::int64_t> w = argc > 1 ? Positive(argv[1], kMaxTriangleCount) : a.W;
  const std::optional<std::int64_t> h = argc > 2 ? Positive(argv[2], kMaxTriangleCount) : a.H;
  const std::optional<std::int64_t> runs = argc > 3 ? Positive(argv[3], 1000) : a.Runs;
  if (argc > 4) a.Kind = argv[4];
  if (!w || !h || !runs) return std::nullopt;
  if (a.Kind != "grid" && a.Kind != "sphere" && a.Kind != "bipyramid") return std::nullopt;
  if (a.Kind == "sphere" && (*w < 2 || *h < 3)) return std::nullopt;
  if (a.Kind == "bipyramid" && *w * *h < 3) return std::nullopt;
  if (TriangleCount(a.Kind, *w, *h) > kMaxTriangleCount) return std::nullopt;
  a.W = static_cast<std::int32_t>(*w);
  a.H = static_cast<std::int32_t>(*h);
  a.Runs = static_cast<int>(*runs);
  return a;
}

}  // namespace
}  // namespace lintavor::bench

int main(int argc, char** argv) {
  using namespace lintavor;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(bench::kUsage, stdout);
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "file") == 0) {
    const std::optional<std::int64_t> runs = bench::Positive(argv[3], 1000);
    if (!runs) {
      std::fputs(bench::kUsage, stderr);
      return 2;
    }
    try {
      bench::Profile(argv[2], bench::ReadTriangleFile(argv[2]), static_cast<int>(*runs));
    } catch (const std::exception& e) {
      std::fprintf(stderr, "stripify_phases: %s\n", e.what());
      return 2;
    }
    return 0;
  }
  const std::optional<bench::TArguments> arguments = bench::ParseArguments(argc, argv);
  if (!arguments) {
    std::fputs(bench::kUsage, stderr);
    return 2;
  }
  const auto [w, h, runs, kind] = *arguments;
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
