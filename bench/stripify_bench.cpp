// The engine side by side with two peers on the same meshes, in one table: MakeStrips by
// each method, the module's whole run (Lintavor_MAIN_MODULE_FUNC without a setup block:
// the data exchange copy, then LNLN), meshoptimizer's meshopt_stripify (raw index order,
// restart index ~0u), the C library's lintavor_stripify by LNLN on the same buffer,
// OpenMesh's mesh build plus StripifierT, and meshoptimizer's recommended path ("meshopt
// vc+s": meshopt_optimizeVertexCache, then meshopt_stripify). Meshes: a grid, the same grid
// with its triangles shuffled, a UV sphere and a two-apex bipyramid, at about 100 000,
// 1 000 000 and 4 000 000 triangles. Each time is the median of several rounds in which the
// rows of one mesh take turns. The engine's parallel phases use the threads that
// LINTAVOR_THREADS or the machine gives (engine/workers.h); the peers run on one thread.
//
// The 32-bit DLL's row ("module DLL (Wine)"): the same run through lintavor.dll's exports,
// timed by module_time.exe under Wine (the median of three runs in one process, a turn of
// its own in every round), when LINTAVOR_BENCH_DLL names the DLL, LINTAVOR_BENCH_DLL_TIMER
// the program and wine is on the PATH (scripts/bench-module.sh --table sets them up);
// otherwise the table says why the row is left out. A second table gives the DLL's time
// over the module row's.
//
//   stripify_bench [size...]     sizes among 100k 1M 4M; all three when none is given
//
// Columns: ms and M triangles/s of the median run; the ratio of the row's speed to
// meshopt_stripify's, to OpenMesh's and to meshopt vc+s's on the same mesh; the cost per
// triangle relative
// to the same row at 100k; peak heap bytes per triangle beyond the input and the output
// (for the engine rows: the highest live bytes during the call, less what was live before
// it and less the output left at its end; for meshoptimizer: its scratch memory); and the
// output's strip indices per triangle.
#include <lintavor/lintavor.h>
#include <meshoptimizer.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Utils/StripifierT.hh>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/heap_meter.h"
#include "engine/Lintavor_main.h"
#include "engine/workers.h"
#include "mesh/Deklarace.h"
#include "module/Lintavor_module.h"
#include "module/run.h"
#include "tests/support/meshgen.h"

namespace lintavor::bench {
namespace {

struct TSize {
  const char* Label;
  std::int32_t W, H;  // grid quads, sphere slices and stacks
  int Runs;
};
constexpr TSize kSizes[] = {{"100k", 250, 200, 7}, {"1M", 1000, 500, 5}, {"4M", 2000, 1000, 5}};

struct TResult {
  double Seconds = 0;
  double PeakBytes = 0;  // beyond input and output; negative when not measured
  double Indices = 0;    // strip indices written
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs each of runs in turn, rounds times over, and keeps for each the median time and the
// largest peak. Taking turns spreads a busy spell of a shared machine over all of them, so
// that the ratios between them hold better than their times. Every other round runs the rows
// backwards: a row that runs just after the peers' large releases is slower, and so no row
// takes that place in more than two rounds of five, which its median then leaves out.
std::vector<TResult> MeasureInTurn(int rounds, const std::vector<std::function<TResult()>>& runs) {
  std::vector<std::vector<double>> seconds(runs.size());
  std::vector<TResult> results(runs.size());
  for (TResult& result : results) result.PeakBytes = -1;
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t turn = 0; turn < runs.size(); ++turn) {
      const std::size_t i = r % 2 == 0 ? turn : runs.size() - 1 - turn;
      const TResult one = runs[i]();
      seconds[i].push_back(one.Seconds);
      results[i].PeakBytes = std::max(results[i].PeakBytes, one.PeakBytes);
      results[i].Indices = one.Indices;
    }
  }
  for (std::size_t i = 0; i < runs.size(); ++i) results[i].Seconds = Median(seconds[i]);
  return results;
}

double Since(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

template <class E>
std::size_t BlockBytes(const E* array) {
  return array == nullptr ? 0 : 8 + static_cast<std::size_t>(Length(array)) * sizeof(E);
}

// Heap bytes of the strips of a mesh: the Strips block and every entry's list.
std::size_t StripBytes(const TTriStrips& mesh) {
  const TStrip* strips = mesh.Strips;
  std::size_t bytes = BlockBytes(strips);
  for (std::int32_t i = 0; i < Length(strips); ++i) bytes += BlockBytes(strips[i].Vertices.get());
  return bytes;
}

std::size_t MeshBytes(const TTriStrips& mesh) {
  return sizeof(TTriStrips) + BlockBytes(mesh.Vertices.get()) + BlockBytes(mesh.Triangles.get()) +
         BlockBytes(mesh.Normals.get()) + BlockBytes(mesh.AuxA.get()) + StripBytes(mesh);
}

double StripIndices(const TTriStrips& mesh) {
  double indices = 0;
  for (std::int32_t i = 0; i < mesh.StripCount; ++i) indices += mesh.Strips.get()[i].Count;
  return indices;
}

TResult RunMakeStrips(const meshgen::TMeshData& data, std::int32_t method) {
  TTriStrips* mesh = meshgen::MakeTriStrips(data);
  TResult result;
  {
    // A fresh engine, so that the peak holds every table of a run.
    TEngine engine;
    engine.SeedRandom(1);
    const std::size_t before = HeapLiveBytes();
    ResetHeapPeak();
    const auto start = std::chrono::steady_clock::now();
    engine.MakeStrips(mesh, method);
    result.Seconds = Since(start);
    result.PeakBytes = static_cast<double>(HeapPeakBytes() - before - StripBytes(*mesh));
  }
  result.Indices = StripIndices(*mesh);
  ReleaseTriStrips(mesh);
  return result;
}

// The host's side of a run: a list with one item pointing to the input mesh, no setup block.
TResult RunModule(TTriStrips* input) {
  TDataItem item{};
  item.DataType = kTriStripsDataType;
  item.Data = input;
  TDataList list{};
  list.Count = 1;
  list.Items = &item;
  // The module keeps the engine's tables between runs; without them the peak holds all.
  ReleaseEngineTables();
  const std::size_t before = HeapLiveBytes();
  ResetHeapPeak();
  const auto start = std::chrono::steady_clock::now();
  TDataList* output = Lintavor_MAIN_MODULE_FUNC(nullptr, &list, nullptr);
  TResult result;
  result.Seconds = Since(start);
  if (output == nullptr) {
    std::fprintf(stderr, "the module's run failed\n");
    std::exit(1);
  }
  const auto* mesh = static_cast<const TTriStrips*>(output->Items.get()->Data.get());
  const std::size_t output_bytes = MeshBytes(*mesh) + sizeof(TDataList) + sizeof(TDataItem);
  result.PeakBytes = static_cast<double>(HeapPeakBytes() - before - output_bytes);
  result.Indices = StripIndices(*mesh);
  SharedRelease(output->Items.get());
  SharedRelease(output);
  Lintavor_FREE_DATA(nullptr);
  // The rows that take their turn after this one then start from the same heap.
  ReleaseEngineTables();
  return result;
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

TResult RunMeshopt(const std::vector<unsigned int>& indices, std::int32_t vertex_count) {
  std::vector<unsigned int> strip(meshopt_stripifyBound(indices.size()));
  meshopt_peak = meshopt_live;
  const auto start = std::chrono::steady_clock::now();
  const std::size_t written = meshopt_stripify(strip.data(), indices.data(), indices.size(),
                                               static_cast<std::size_t>(vertex_count), ~0u);
  TResult result;
  result.Seconds = Since(start);
  result.PeakBytes = static_cast<double>(meshopt_peak - meshopt_live);
  result.Indices = static_cast<double>(written);
  return result;
}

// meshoptimizer's recommended path to strips: the triangles reordered for the vertex cache,
// then stripified; the time and the scratch memory are both steps'.
TResult RunMeshoptOptimized(const std::vector<unsigned int>& indices, std::int32_t vertex_count) {
  std::vector<unsigned int> ordered(indices.size());
  std::vector<unsigned int> strip(meshopt_stripifyBound(indices.size()));
  meshopt_peak = meshopt_live;
  const auto start = std::chrono::steady_clock::now();
  meshopt_optimizeVertexCache(ordered.data(), indices.data(), indices.size(),
                              static_cast<std::size_t>(vertex_count));
  const std::size_t written = meshopt_stripify(strip.data(), ordered.data(), ordered.size(),
                                               static_cast<std::size_t>(vertex_count), ~0u);
  TResult result;
  result.Seconds = Since(start);
  result.PeakBytes = static_cast<double>(meshopt_peak - meshopt_live);
  result.Indices = static_cast<double>(written);
  return result;
}

// The C library's call on the same buffer as meshopt_stripify (restart form, ~0u), on the C
// library's heap, or with hooked set on an allocator hook that counts its working memory
// like meshoptimizer's scratch. A hook has no resize, so a strip's growth there is a copy.
TResult RunLintavor(const std::vector<unsigned int>& indices, std::int32_t vertex_count,
                    bool hooked) {
  if (hooked) {
    lintavor_set_allocator(MeshoptAllocate, MeshoptRelease);
  } else {
    lintavor_set_allocator(nullptr, nullptr);
  }
  std::vector<unsigned int> strip(lintavor_stripify_bound(indices.size()));
  meshopt_peak = meshopt_live;
  std::size_t written = 0;
  const auto start = std::chrono::steady_clock::now();
  const int code = lintavor_stripify(strip.data(), &written, indices.data(), indices.size(),
                                     static_cast<std::size_t>(vertex_count), LINTAVOR_LNLN, ~0u);
  TResult result;
  result.Seconds = Since(start);
  if (code != LINTAVOR_OK) {
    std::fprintf(stderr, "lintavor_stripify: %s\n", lintavor_error_message(code));
    std::exit(1);
  }
  result.PeakBytes = hooked ? static_cast<double>(meshopt_peak - meshopt_live) : -1;
  result.Indices = static_cast<double>(written);
  return result;
}

using TOpenMesh = OpenMesh::TriMesh_ArrayKernelT<>;

TResult RunOpenMesh(const meshgen::TMeshData& data) {
  const auto start = std::chrono::steady_clock::now();
  TOpenMesh mesh;
  std::vector<TOpenMesh::VertexHandle> handles;
  handles.reserve(static_cast<std::size_t>(data.VertexCount));
  for (const TVertex& p : data.Positions) {
    handles.push_back(mesh.add_vertex(TOpenMesh::Point(
        static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z))));
  }
  for (const TTriangle& t : data.Triangles)
    mesh.add_face(handles[t[0]], handles[t[1]], handles[t[2]]);
  OpenMesh::StripifierT<TOpenMesh> stripifier(mesh);
  stripifier.stripify();
  TResult result;
  result.Seconds = Since(start);
  result.PeakBytes = -1;
  for (auto strip = stripifier.begin(); strip != stripifier.end(); ++strip) {
    result.Indices += static_cast<double>(strip->size());
  }
  return result;
}

// The Windows side: lintavor.dll and module_time.exe, with wine to run them.
struct TDllTimer {
  std::string Wine, Timer, Dll;
};

// wine's full path from the PATH, or "".
std::string FindOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path == nullptr ? "" : path;
  for (std::size_t from = 0; from <= dirs.size();) {
    std::size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    const std::string candidate = dirs.substr(from, to - from) + "/" + name;
    if (to > from && access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return "";
}

// The DLL row's programs, or none with the reason in why_not.
std::optional<TDllTimer> FindDllTimer(std::string& why_not) {
  const char* dll = std::getenv("LINTAVOR_BENCH_DLL");
  const char* timer = std::getenv("LINTAVOR_BENCH_DLL_TIMER");
  if (dll == nullptr || timer == nullptr) {
    why_not = "LINTAVOR_BENCH_DLL and LINTAVOR_BENCH_DLL_TIMER are not both set";
    return std::nullopt;
  }
  for (const char* file : {dll, timer}) {
    if (access(file, R_OK) != 0) {
      why_not = std::string(file) + " is not there";
      return std::nullopt;
    }
  }
  TDllTimer found{FindOnPath("wine"), timer, dll};
  if (found.Wine.empty()) {
    why_not = "wine is not on the PATH";
    return std::nullopt;
  }
  return found;
}

// One turn of the DLL row: module_time.exe under Wine on the mesh that kind, w and h name
// for it, three runs; its median and strip indices. The arguments go to wine as they are,
// no shell in between.
TResult RunDll(const TDllTimer& dll, const char* kind, std::int32_t w, std::int32_t h) {
  // Wine maps the Unix root as drive Z:.
  std::vector<std::string> args = {
      dll.Wine, dll.Timer, "Z:" + dll.Dll, kind, std::to_string(w), std::to_string(h), "3"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) {
    std::perror("pipe");
    std::exit(1);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, dll.Wine.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(out[0]);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  double ms = 0;
  long long indices = 0;
  const std::size_t at = text.find("median ");
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos ||
      std::sscanf(text.c_str() + at, "median %lf ms, %lld strip indices", &ms, &indices) != 2) {
    std::fprintf(stderr, "the DLL's run under Wine failed: %s\n", text.c_str());
    std::exit(1);
  }
  TResult result;
  result.Seconds = ms / 1e3;
  result.PeakBytes = -1;
  result.Indices = static_cast<double>(indices);
  return result;
}

struct TRow {
  std::string Mesh, Method;
  double Triangles;
  TResult Result;
};

void PrintRow(const TRow& row, const TResult& meshopt, const TResult& openmesh,
              const TResult& meshopt_vcs,
              const std::map<std::pair<std::string, std::string>, double>& cost_at_100k) {
  const double cost = row.Result.Seconds / row.Triangles;
  const auto base = cost_at_100k.find({row.Mesh, row.Method});
  char scaling[16] = "-";
  if (base != cost_at_100k.end())
    std::snprintf(scaling, sizeof scaling, "%.2f", cost / base->second);
  char peak[16] = "-";
  if (row.Result.PeakBytes >= 0) {
    std::snprintf(peak, sizeof peak, "%.1f", row.Result.PeakBytes / row.Triangles);
  }
  char to_openmesh[16] = "-";
  if (openmesh.Seconds > 0) {
    std::snprintf(to_openmesh, sizeof to_openmesh, "%.2f", openmesh.Seconds / row.Result.Seconds);
  }
  char to_vcs[16] = "-";
  if (meshopt_vcs.Seconds > 0) {
    std::snprintf(to_vcs, sizeof to_vcs, "%.2f", meshopt_vcs.Seconds / row.Result.Seconds);
  }
  std::printf("| %-14s | %9.0f | %-11s | %8.1f | %7.2f | %7.2f | %7s | %7s | %6s | %6s | %5.2f |\n",
              row.Mesh.c_str(), row.Triangles, row.Method.c_str(), row.Result.Seconds * 1e3,
              row.Triangles / row.Result.Seconds / 1e6, meshopt.Seconds / row.Result.Seconds,
              to_openmesh, to_vcs, scaling, peak, row.Result.Indices / row.Triangles);
  std::fflush(stdout);
}

}  // namespace
}  // namespace lintavor::bench

int main(int argc, char** argv) {
  using namespace lintavor;
  using namespace lintavor::bench;
  meshopt_setAllocator(MeshoptAllocate, MeshoptRelease);
  // The C library does not read LINTAVOR_THREADS: it gets the engine's count from here.
  lintavor_set_threads(ThreadBudget());
  std::vector<std::string> sizes(argv + 1, argv + argc);
  if (sizes.empty()) sizes = {"100k", "1M", "4M"};
  std::string why_no_dll;
  const std::optional<TDllTimer> dll = FindDllTimer(why_no_dll);
  if (!dll) std::printf("The 32-bit DLL's row is left out: %s.\n\n", why_no_dll.c_str());
  struct TDllRatio {
    std::string Mesh;
    double Triangles, Module, Dll;
  };
  std::vector<TDllRatio> dll_ratios;
  std::printf(
      "| mesh           | triangles | method      |       ms | M tri/s | x meshopt | x OpenMesh"
      " | x meshopt vc+s | cost vs 100k | peak B/tri | idx/tri |\n");
  std::printf("|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  std::map<std::pair<std::string, std::string>, double> cost_at_100k;
  for (const TSize& size : kSizes) {
    if (std::find(sizes.begin(), sizes.end(), size.Label) == sizes.end()) continue;
    // The bipyramid is two fans, every triangle at one of two apexes. OpenMesh's stripifier
    // and meshopt_optimizeVertexCache take time quadratic in a vertex's valence there (about
    // 12 s and 7 s at 100 000 triangles), so they are left out of that mesh's rows.
    struct TMesh {
      std::string Name;
      std::function<meshgen::TMeshData()> Make;
      bool WithPeers;
      const char* TimerKind;  // the mesh's name for module_time
    };
    const std::vector<TMesh> meshes = {
        {"grid", [&] { return meshgen::Grid(size.W, size.H); }, true, "grid"},
        {"shuffled grid", [&] { return meshgen::Shuffled(meshgen::Grid(size.W, size.H), 1); }, true,
         "shuffled"},
        {"sphere", [&] { return meshgen::Sphere(size.W, size.H); }, true, "sphere"},
        {"bipyramid", [&] { return meshgen::Sphere(2, size.W * size.H); }, false, "bipyramid"},
    };
    for (const auto& [name, make, with_peers, timer_kind] : meshes) {
      const meshgen::TMeshData data = make();
      const auto triangles = static_cast<double>(data.Triangles.size());
      std::vector<unsigned int> indices;
      for (const TTriangle& t : data.Triangles) {
        for (int k = 0; k < 3; ++k) indices.push_back(static_cast<unsigned int>(t[k]));
      }
      TTriStrips* input = meshgen::MakeTriStrips(data);
      std::vector<std::string> names;
      std::vector<std::function<TResult()>> runs;
      for (std::int32_t method = 0; method < kMethodCount; ++method) {
        names.push_back(kMethodNames[method]);
        runs.push_back([&, method] { return RunMakeStrips(data, method); });
      }
      names.push_back("module LNLN");
      runs.push_back([&] { return RunModule(input); });
      if (dll) {
        names.push_back("module DLL (Wine)");
        runs.push_back([&, kind = timer_kind] { return RunDll(*dll, kind, size.W, size.H); });
      }
      names.push_back("meshopt");
      runs.push_back([&] { return RunMeshopt(indices, data.VertexCount); });
      names.push_back("lintavor_stripify LNLN");
      runs.push_back([&] { return RunLintavor(indices, data.VertexCount, false); });
      names.push_back("lintavor_stripify LNLN, hook");
      runs.push_back([&] { return RunLintavor(indices, data.VertexCount, true); });
      if (with_peers) {
        names.push_back("OpenMesh");
        runs.push_back([&] { return RunOpenMesh(data); });
        names.push_back("meshopt vc+s");
        runs.push_back([&] { return RunMeshoptOptimized(indices, data.VertexCount); });
      }
      const std::vector<TResult> results = MeasureInTurn(size.Runs, runs);
      ReleaseTriStrips(input);
      const auto row_of = [&](const char* method) {
        return static_cast<std::size_t>(std::find(names.begin(), names.end(), method) -
                                        names.begin());
      };
      const TResult meshopt = results[row_of("meshopt")];
      const TResult openmesh = with_peers ? results[row_of("OpenMesh")] : TResult{};
      const TResult meshopt_vcs = with_peers ? results[row_of("meshopt vc+s")] : TResult{};
      if (dll) {
        dll_ratios.push_back({name, triangles, results[row_of("module LNLN")].Seconds,
                              results[row_of("module DLL (Wine)")].Seconds});
      }
      std::vector<TRow> rows;
      for (std::size_t i = 0; i < runs.size(); ++i) {
        rows.push_back({name, names[i], triangles, results[i]});
      }
      for (const TRow& row : rows) {
        if (std::string(size.Label) == "100k") {
          cost_at_100k[{row.Mesh, row.Method}] = row.Result.Seconds / row.Triangles;
        }
        PrintRow(row, meshopt, openmesh, meshopt_vcs, cost_at_100k);
      }
    }
  }
  if (!dll_ratios.empty()) {
    std::printf(
        "\n| mesh           | triangles | module LNLN ms | DLL (Wine) ms | DLL / module |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (const TDllRatio& r : dll_ratios) {
      std::printf("| %-14s | %9.0f | %14.1f | %13.1f | %12.2f |\n", r.Mesh.c_str(), r.Triangles,
                  r.Module * 1e3, r.Dll * 1e3, r.Dll / r.Module);
    }
  }
  return 0;
}
