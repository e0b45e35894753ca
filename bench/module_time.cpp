// The module's whole run timed from outside, as a host makes it: the library named on the
// command line is loaded by the platform's loader, and Lintavor_MAIN_MODULE_FUNC runs without
// a setup block (LNLN, force) on a generated mesh built on the shared heap, each run followed
// by Lintavor_FREE_DATA. Prints the median and every run's time in milliseconds, and the
// strip indices of the last run. Built for Linux and for Windows (run under Wine), so that
// the two libraries are timed alike; stripify_bench runs the Windows one for its DLL row.
//
//   module_time LIBRARY grid|shuffled|sphere|bipyramid W H RUNS
//
// grid and shuffled: W by H quads (the shuffled grid's triangles in the order of seed 1);
// sphere: W slices and H stacks; bipyramid: two fans of W * H triangles each.
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mesh/Deklarace.h"
#include "mesh/shared_heap.h"
#include "module/Orvu_Include.h"
#include "tests/support/meshgen.h"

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

}  // namespace

int main(int argc, char** argv) {
  using namespace lintavor;
  const std::string kind = argc == 6 ? argv[2] : "";
  if (kind != "grid" && kind != "shuffled" && kind != "sphere" && kind != "bipyramid") {
    std::fprintf(stderr, "usage: module_time LIBRARY grid|shuffled|sphere|bipyramid W H RUNS\n");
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
  std::vector<double> ms;
  long long indices = 0;
  for (int r = 0; r < runs; ++r) {
    const auto start = std::chrono::steady_clock::now();
    TDataList* output = main_fn(nullptr, &list, nullptr);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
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
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%s %s %zu triangles: median %.1f ms, %lld strip indices, runs", argv[2], argv[1],
              data.Triangles.size(), sorted[sorted.size() / 2], indices);
  for (double m : ms) std::printf(" %.1f", m);
  std::printf("\n");
  return 0;
}
