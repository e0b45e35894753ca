// The module's whole run timed from outside, as a host makes it: the library named on the
// command line is loaded by the platform's loader, and Lintavor_MAIN_MODULE_FUNC runs without
// a setup block (LNLN, force), or with one for --method, on a mesh built on the shared heap,
// each run followed by Lintavor_FREE_DATA. Prints the median and every run's time in
// milliseconds, and the strip indices of the last run. Built for Linux and for Windows (run
// under Wine), so that the two libraries are timed alike; stripify_bench runs the Windows one
// for its DLL row.
//
//   module_time LIBRARY grid|shuffled|sphere|bipyramid W H RUNS [--method NAME] [--beside-meshopt]
//   module_time LIBRARY file PATH RUNS [--method NAME] [--beside-meshopt]
//
// grid and shuffled: W by H quads (the shuffled grid's triangles in the order of seed 1);
// sphere: W stacks and H slices; bipyramid: two fans of W * H triangles each; file: a
// triangle file (bench/triangle_file.h; mesh_buffer writes one of real meshes).
//
// With --beside-meshopt (where meshoptimizer is at hand: not on Windows) every run follows a
// meshopt_stripify of the same mesh (raw index order, restart index ~0u), and a second line
// gives meshoptimizer's median and the quartiles of the module's speed over it, taken pair
// by pair: on a shared machine whose speed drops by half in spells of about a second, the
// two times of one pair mostly share a spell, and their ratio holds where medians drift.
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "bench/triangle_file.h"
#include "engine/methods.h"
#include "mesh/Deklarace.h"
#include "mesh/shared_heap.h"
#include "module/Orvu_Include.h"
#include "tests/support/meshgen.h"

#ifdef LINTAVOR_WITH_MESHOPT
#include <meshoptimizer.h>
#endif

namespace {

// The export called name of the library at path; exits with a message when either is missing.
void* Export(const char* path, const char* name) {
#ifdef _WIN32
  static HMODULE library = LoadLibraryA(path);
  void* symbol =
      library == nullptr ? nullptr : reinterpret_cast<void*>(GetProcAddress(library, name));
#else
  static void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  void* symbol = library == nullptr ? nullptr : dlsym(library, name);
#endif
  if (symbol == nullptr) {
    std::fprintf(stderr, "cannot load %s from %s\n", name, path);
    std::exit(2);
  }
  return symbol;
}

double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

// Milliseconds since start.
double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

#ifdef LINTAVOR_WITH_MESHOPT
constexpr bool kWithMeshopt = true;

// meshopt_stripify of a mesh's triangles, timed: scratch made once, as for every peer.
class TMeshoptRun {
 public:
  explicit TMeshoptRun(const lintavor::meshgen::TMeshData& data) : vertex_count_(data.VertexCount) {
    for (const lintavor::TTriangle& t : data.Triangles) {
      for (int k = 0; k < 3; ++k) indices_.push_back(static_cast<unsigned int>(t[k]));
    }
    strip_.resize(meshopt_stripifyBound(indices_.size()));
  }
  double Ms() {
    const auto start = std::chrono::steady_clock::now();
    meshopt_stripify(strip_.data(), indices_.data(), indices_.size(),
                     static_cast<std::size_t>(vertex_count_), ~0u);
    return MsSince(start);
  }

 private:
  std::int32_t vertex_count_;
  std::vector<unsigned int> indices_;
  std::vector<unsigned int> strip_;
};
#else
constexpr bool kWithMeshopt = false;

class TMeshoptRun {
 public:
  explicit TMeshoptRun(const lintavor::meshgen::TMeshData&) {}
  double Ms() { return 0; }
};
#endif

}  // namespace

int main(int argc, char** argv) {
  using namespace lintavor;
  // The positional arguments, with the options taken out.
  std::vector<std::string> args;
  bool beside = false;
  bool known_method = true;
  std::int32_t method = -1;  // no setup block
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--beside-meshopt") {
      beside = true;
    } else if (arg == "--method" && i + 1 < argc) {
      method = MethodByName(argv[++i]);
      known_method = method >= 0;
    } else {
      args.push_back(arg);
    }
  }
  const std::string kind = args.size() > 1 ? args[1] : "";
  const bool generated = args.size() == 5 && (kind == "grid" || kind == "shuffled" ||
                                              kind == "sphere" || kind == "bipyramid");
  if (!known_method || (!generated && !(args.size() == 4 && kind == "file"))) {
    std::fprintf(stderr,
                 "usage: module_time LIBRARY grid|shuffled|sphere|bipyramid W H RUNS"
                 " [--method NAME] [--beside-meshopt]\n"
                 "       module_time LIBRARY file PATH RUNS [--method NAME] [--beside-meshopt]\n");
    return 2;
  }
  if (beside && !kWithMeshopt) {
    std::fprintf(stderr, "module_time: this build has no meshoptimizer\n");
    return 2;
  }
  const auto main_fn =
      reinterpret_cast<MainModuleFn>(Export(args[0].c_str(), "Lintavor_MAIN_MODULE_FUNC"));
  const auto free_fn = reinterpret_cast<FreeDataFn>(Export(args[0].c_str(), "Lintavor_FREE_DATA"));
  meshgen::TMeshData data;
  if (kind == "file") {
    try {
      data = bench::ReadTriangleFile(args[2]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "module_time: %s\n", e.what());
      return 2;
    }
  } else {
    const std::int32_t w = std::atoi(args[2].c_str());
    const std::int32_t h = std::atoi(args[3].c_str());
    if (kind == "sphere") {
      data = meshgen::Sphere(w, h);
    } else if (kind == "bipyramid") {
      data = meshgen::Sphere(2, w * h);
    } else {
      data = meshgen::Grid(w, h);
      if (kind == "shuffled") data = meshgen::Shuffled(std::move(data), 1);
    }
  }
  const int runs = std::max(1, std::atoi(args.back().c_str()));

  TTriStrips* input = meshgen::MakeTriStrips(data);
  TDataItem item{};
  item.DataType = kTriStripsDataType;
  item.Data = input;
  TDataList list{};
  list.Count = 1;
  list.Items = &item;
  // The host's block, forced to the method asked for: the run then shows no dialog.
  TSetupParams params{};
  params.Force = 1;
  params.Method = method;
  TSetupBlock setup{};
  setup.Data = &params;
  setup.Size = sizeof(TSetupParams);
  // Made only when asked for: without the flag the process holds what it held before.
  std::optional<TMeshoptRun> meshopt;
  if (beside) meshopt.emplace(data);
  std::vector<double> ms;
  std::vector<double> meshopt_ms;
  std::vector<double> speed;  // meshopt's time over the module's, run by run
  long long indices = 0;
  for (int r = 0; r < runs; ++r) {
    if (beside) meshopt_ms.push_back(meshopt->Ms());
    const auto start = std::chrono::steady_clock::now();
    TDataList* output = main_fn(method < 0 ? nullptr : &setup, &list, nullptr);
    ms.push_back(MsSince(start));
    if (beside) speed.push_back(meshopt_ms.back() / ms.back());
    if (output == nullptr) {
      std::fprintf(stderr, "the module's run failed\n");
      return 1;
    }
    const auto* mesh = static_cast<const TTriStrips*>(output->Items.get()->Data.get());
    indices = 0;
    for (std::int32_t i = 0; i < mesh->StripCount; ++i) indices += mesh->Strips.get()[i].Count;
    SharedRelease(output->Items.get());
    SharedRelease(output);
    free_fn(nullptr);
  }
  ReleaseTriStrips(input);
  const std::string& mesh_name = kind == "file" ? args[2] : kind;
  std::printf("%s%s%s %s %zu triangles: median %.1f ms, %lld strip indices, runs",
              mesh_name.c_str(), method < 0 ? "" : " ", method < 0 ? "" : kMethodNames[method],
              args[0].c_str(), data.Triangles.size(), Quantile(ms, 0.5), indices);
  for (double m : ms) std::printf(" %.1f", m);
  std::printf("\n");
  if (beside) {
    std::printf(
        "beside meshopt_stripify: median %.1f ms; the module's speed over it by pair: quartiles"
        " %.2f %.2f %.2f; meshopt runs",
        Quantile(meshopt_ms, 0.5), Quantile(speed, 0.25), Quantile(speed, 0.5),
        Quantile(speed, 0.75));
    for (double m : meshopt_ms) std::printf(" %.1f", m);
    std::printf("\n");
  }
  return 0;
}
