// The module's whole run timed from outside, as a host makes it: the library named on the
// command line is loaded by the platform's loader, and Lintavor_MAIN_MODULE_FUNC runs without
// a setup block (LNLN, force), or with one that names the method of --method NAME, on a
// generated mesh built on the shared heap, each run followed by Lintavor_FREE_DATA. Prints
// the median and every run's time in milliseconds, and the strip indices of the last run.
// Built for Linux and for Windows (run under Wine), so that the two libraries are timed
// alike; stripify_bench runs the Windows one for its DLL row.
//
//   module_time LIBRARY grid|shuffled|sphere|bipyramid W H RUNS [--method NAME]
//               [--beside-meshopt]
//
// grid and shuffled: W by H quads (the shuffled grid's triangles in the order of seed 1);
// sphere: W slices and H stacks; bipyramid: two fans of W * H triangles each.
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
#include <optional>
#include <string>
#include <vector>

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
  bool beside = false;
  std::int32_t method = -1;  // none: no setup block
  bool options_hold = argc >= 6;
  for (int a = 6; a < argc && options_hold; ++a) {
    const std::string option = argv[a];
    if (option == "--beside-meshopt" && !beside) {
      beside = true;
    } else if (option == "--method" && method < 0 && a + 1 < argc) {
      method = MethodByName(argv[++a]);
      options_hold = method >= 0;
    } else {
      options_hold = false;
    }
  }
  const std::string kind = options_hold ? argv[2] : "";
  if (kind != "grid" && kind != "shuffled" && kind != "sphere" && kind != "bipyramid") {
    std::fprintf(stderr,
                 "usage: module_time LIBRARY grid|shuffled|sphere|bipyramid W H RUNS"
                 " [--method RN|LNRN|LS|LNLN|LNLS] [--beside-meshopt]\n");
    return 2;
  }
  if (beside && !kWithMeshopt) {
    std::fprintf(stderr, "module_time: this build has no meshoptimizer\n");
    return 2;
  }
  const auto main_fn = reinterpret_cast<MainModuleFn>(Export(argv[1], "Lintavor_MAIN_MODULE_FUNC"));
  const auto free_fn = reinterpret_cast<FreeDataFn>(Export(argv[1], "Lintavor_FREE_DATA"));
  const std::int32_t w = std::atoi(argv[3]);
  const std::int32_t h = std::atoi(argv[4]);
  meshgen::TMeshData data;
  if (kind == "sphere") {
    data = meshgen::Sphere(w, h);
  } else if (kind == "bipyramid") {
    data = meshgen::Sphere(2, w * h);
  } else {
    data = meshgen::Grid(w, h);
    if (kind == "shuffled") data = meshgen::Shuffled(std::move(data), 1);
  }
  const int runs = std::max(1, std::atoi(argv[5]));

  TTriStrips* input = meshgen::MakeTriStrips(data);
  TDataItem item{};
  item.DataType = kTriStripsDataType;
  item.Data = input;
  TDataList list{};
  list.Count = 1;
  list.Items = &item;
  // Made only when asked for: without the flag the process holds what it held before.
  // The host's block, forced to the method asked for: the run then shows no dialog.
  TSetupParams params{};
  params.Force = 1;
  params.Method = method;
  TSetupBlock setup{};
  setup.Data = &params;
  setup.Size = sizeof(TSetupParams);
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
  std::printf("%s %s %zu triangles: median %.1f ms, %lld strip indices, runs", argv[2], argv[1],
              data.Triangles.size(), Quantile(ms, 0.5), indices);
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
