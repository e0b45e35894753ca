// The C library against meshopt_stripify from outside, in one process: per input, reps in
// which the calls alternate (every other rep in the other order), and the median of the
// per-rep ratios meshopt's time / ours, so that the host's fast and slow spells cancel.
// Both give degenerate-joined output (meshopt with restart index 0). Rows: the library
// with its default threads, on one thread, and on a malloc-style allocator hook (default
// threads) whose cost is the median ratio hooked / unhooked; the hook also counts the
// call's allocations and its peak working memory beyond input and output. The last column
// times a call on a hook that hands the previous call's blocks out again: the cost of the
// fresh pages a call's tables take.
//
// clib_bench [W H REPS [MODELS_DIR]]: grids of W by H quads (default 1000 by 1000, 2 M
// triangles) in row order, quad order and shuffled, and every mesh file orvu reads under
// MODELS_DIR (default /usr/share/assimp/models) in one buffer, one after another.
#include <meshoptimizer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/mesh_files.h"
#include "lintavor/lintavor.h"
#include "tests/support/meshgen.h"

namespace {

using lintavor::TTriangle;

struct TInput {
  std::string Name;
  std::vector<unsigned int> Indices;
  std::size_t VertexCount = 0;
};

std::vector<unsigned int> IndicesOf(const std::vector<TTriangle>& triangles) {
  std::vector<unsigned int> indices;
  indices.reserve(3 * triangles.size());
  for (const TTriangle& t : triangles) {
    for (int k = 0; k < 3; ++k) indices.push_back(static_cast<unsigned int>(t[k]));
  }
  return indices;
}

// Each row of quads as the triangles of one strip along it, in the strip's order: every
// triangle shares an edge with the one before.
TInput RowOrderedGrid(std::int32_t w, std::int32_t h) {
  TInput input{"grid, row order", {}, static_cast<std::size_t>((w + 1) * (h + 1))};
  for (std::int32_t r = 0; r < h; ++r) {
    std::vector<unsigned int> strip;
    for (std::int32_t x = 0; x <= w; ++x) {
      strip.push_back(static_cast<unsigned int>(r * (w + 1) + x));
      strip.push_back(static_cast<unsigned int>((r + 1) * (w + 1) + x));
    }
    for (std::size_t k = 0; k + 2 < strip.size(); ++k) {
      const bool odd = k % 2 == 1;
      input.Indices.push_back(odd ? strip[k + 1] : strip[k]);
      input.Indices.push_back(odd ? strip[k] : strip[k + 1]);
      input.Indices.push_back(strip[k + 2]);
    }
  }
  return input;
}

// Every file orvu reads under dir, its meshes one after another, renumbered.
TInput RealMeshes(const std::string& dir) {
  TInput input{"real meshes", {}, 0};
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  int read = 0;
  for (const auto& path : files) {
    std::string ext = path.extension().string();
    if (ext.size() < 2) continue;
    const auto format = orvu::FormatNamed(ext.substr(1));
    if (!format) continue;
    try {
      const orvu::MeshInput mesh_input = orvu::ReadMeshInput(path.string(), *format);
      for (const orvu::Mesh& mesh : mesh_input.meshes) {
        if (mesh.triangles.empty()) continue;
        const auto base = static_cast<unsigned int>(input.VertexCount);
        for (const auto& t : mesh.triangles) {
          for (int k = 0; k < 3; ++k)
            input.Indices.push_back(base + static_cast<unsigned int>(t[k]));
        }
        input.VertexCount += mesh.vertices.size();
        ++read;
      }
    } catch (const std::exception&) {
      // A file orvu refuses is no mesh of the buffer.
    }
  }
  input.Name += " (" + std::to_string(read) + ")";
  return input;
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The hook: each block carries its size ahead of it, so that live and peak bytes and the
// number of allocations are counted.
std::size_t live = 0, peak = 0, allocations = 0;
void* CountingAllocate(std::size_t n) {
  auto* raw = static_cast<unsigned char*>(std::malloc(n + 16));
  if (raw == nullptr) return nullptr;
  std::memcpy(raw, &n, sizeof n);
  live += n;
  peak = std::max(peak, live);
  ++allocations;
  return raw + 16;
}
void CountingRelease(void* block) {
  unsigned char* raw = static_cast<unsigned char*>(block) - 16;
  std::size_t n = 0;
  std::memcpy(&n, raw, sizeof n);
  live -= n;
  std::free(raw);
}

// A hook that keeps every block it is given back and hands it out again for a request of
// the same size: repeated calls on one mesh then find their tables' pages already there, as
// the module's heap does between runs. What it costs a call to take fresh pages.
std::multimap<std::size_t, void*> kept_blocks;
void* KeepingAllocate(std::size_t n) {
  const auto kept = kept_blocks.find(n);
  if (kept == kept_blocks.end()) return CountingAllocate(n);
  void* block = kept->second;
  kept_blocks.erase(kept);
  return block;
}
void KeepingRelease(void* block) {
  std::size_t n = 0;
  std::memcpy(&n, static_cast<unsigned char*>(block) - 16, sizeof n);
  kept_blocks.emplace(n, block);
}
void ReleaseKept() {
  for (const auto& kept : kept_blocks) CountingRelease(kept.second);
  kept_blocks.clear();
}

double RunMeshopt(const TInput& in, std::vector<unsigned int>& out, std::size_t& written) {
  const auto start = std::chrono::steady_clock::now();
  written = meshopt_stripify(out.data(), in.Indices.data(), in.Indices.size(), in.VertexCount, 0);
  return Since(start);
}

double RunLintavor(const TInput& in, std::vector<unsigned int>& out, std::size_t& written) {
  const auto start = std::chrono::steady_clock::now();
  const int code = lintavor_stripify_joined(out.data(), &written, in.Indices.data(),
                                            in.Indices.size(), in.VertexCount, LINTAVOR_LNLN);
  const double seconds = Since(start);
  if (code != LINTAVOR_OK) {
    std::fprintf(stderr, "lintavor_stripify_joined: %s\n", lintavor_error_message(code));
    std::exit(1);
  }
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Bench(const TInput& in, int reps) {
  const double triangles = static_cast<double>(in.Indices.size() / 3);
  std::vector<unsigned int> out(std::max(meshopt_stripifyBound(in.Indices.size()),
                                         lintavor_stripify_bound(in.Indices.size())));
  std::vector<double> meshopt_ms, ours_ms, ours1_ms, ratio, ratio1, hook_cost, kept_ms;
  std::size_t meshopt_written = 0, ours_written = 0;
  double peak_per_triangle = 0;
  std::size_t call_allocations = 0;
  for (int rep = 0; rep < reps; ++rep) {
    double m = 0, ours = 0, ours1 = 0, hooked = 0, kept = 0;
    const auto run_ours = [&] {
      lintavor_set_threads(0);
      ours = RunLintavor(in, out, ours_written);
      lintavor_set_threads(1);
      ours1 = RunLintavor(in, out, ours_written);
      lintavor_set_threads(0);
      lintavor_set_allocator(CountingAllocate, CountingRelease);
      live = peak = allocations = 0;
      hooked = RunLintavor(in, out, ours_written);
      lintavor_set_allocator(nullptr, nullptr);
      peak_per_triangle = static_cast<double>(peak) / triangles;
      call_allocations = allocations;
      // Twice, so that the second call finds the first one's blocks.
      lintavor_set_allocator(KeepingAllocate, KeepingRelease);
      RunLintavor(in, out, ours_written);
      kept = RunLintavor(in, out, ours_written);
      lintavor_set_allocator(nullptr, nullptr);
      ReleaseKept();
    };
    if (rep % 2 == 0) {
      m = RunMeshopt(in, out, meshopt_written);
      run_ours();
    } else {
      run_ours();
      m = RunMeshopt(in, out, meshopt_written);
    }
    meshopt_ms.push_back(1e3 * m);
    ours_ms.push_back(1e3 * ours);
    ours1_ms.push_back(1e3 * ours1);
    ratio.push_back(m / ours);
    ratio1.push_back(m / ours1);
    hook_cost.push_back(hooked / ours);
    kept_ms.push_back(1e3 * kept);
  }
  std::printf(
      "| %s | %.0f | %.1f | %.2f | %.1f | %.2f | %.2f | %.1f | %.2f | %.2f | %.1f | %zu | %.1f "
      "|\n",
      in.Name.c_str(), triangles, Median(meshopt_ms),
      static_cast<double>(meshopt_written) / triangles, Median(ours_ms), Median(ratio),
      static_cast<double>(ours_written) / triangles, Median(ours1_ms), Median(ratio1),
      Median(hook_cost), peak_per_triangle, call_allocations, Median(kept_ms));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t w = argc > 2 ? std::atoi(argv[1]) : 1000;
  const std::int32_t h = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int reps = argc > 3 ? std::atoi(argv[3]) : 9;
  const std::string models = argc > 4 ? argv[4] : "/usr/share/assimp/models";
  std::printf(
      "| input | triangles | meshopt ms | meshopt idx/tri | ours ms | × meshopt | ours idx/tri "
      "| 1 thread ms | × meshopt | hook / plain | peak B/tri (hook) | allocations "
      "| kept pages ms |\n"
      "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  Bench(RowOrderedGrid(w, h), reps);
  const lintavor::meshgen::TMeshData grid = lintavor::meshgen::Grid(w, h);
  Bench(TInput{"grid, quad order", IndicesOf(grid.Triangles),
               static_cast<std::size_t>(grid.VertexCount)},
        reps);
  const lintavor::meshgen::TMeshData shuffled = lintavor::meshgen::Shuffled(grid, 1);
  Bench(TInput{"grid, shuffled", IndicesOf(shuffled.Triangles),
               static_cast<std::size_t>(shuffled.VertexCount)},
        reps);
  Bench(RealMeshes(models), reps);
  return 0;
}
