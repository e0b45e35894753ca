// Strips against the vertex cache: every output of the C library and of the peers on a set of
// real meshes, each decoded and checked, with its indices per triangle (joined into one strip
// and cut by a restart index) and its ACMR (vertices transformed per triangle) by
// meshoptimizer's FIFO model for 16 and 32 entries, on the triangles in drawing order.
//
//   cache_strips_bench [--csv FILE] [--runs N] [--per-mesh] [--digest] [mesh... | grid]
//
// Without meshes it reads the real meshes of Debian's assimp-testmodels and the repository's
// test data (kMeshes); bench/cache_strips_meshes.sh makes more (scans, characters, vehicles)
// to pass beside them. The first table sums over all meshes: indices and transforms over the
// triangles of all of them; the second counts each mesh once, so that no large mesh decides
// it. The timing table gives the median of N runs (default 5) of the cache strips and of
// meshoptimizer's two strip paths, summed over the meshes. --per-mesh
// adds each mesh's figures for the cache strips and their nearest peers; --csv writes the
// summed table for bench/plot_cache_strips.py. --digest prints only a hash per mesh of the
// cache strips' outputs (both forms, 16 and 32 entries), to check that a change meant to make
// them faster leaves every index as it was.
#include <lintavor/lintavor.h>
#include <meshoptimizer.h>

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Utils/StripifierT.hh>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/mesh_files.h"
#include "tests/support/meshgen.h"

namespace {

using TIndices = std::vector<unsigned int>;

struct TMeshFile {
  const char* Path;
  const char* Kind;
};

// Scans, CAD parts and characters: BSD-3-clause files of assimp's test models, the gear wheel
// of the npm package stl-models (MIT) kept in the tests' data.
const TMeshFile kMeshes[] = {
    {"/usr/share/assimp/models/OFF/Wuson.off", "character"},
    {"/usr/share/assimp/models/OBJ/spider.obj", "character"},
    {"/usr/share/assimp/models/STL/Spider_binary.stl", "character"},
    {"/usr/share/assimp/models/OBJ/regr01.obj", "object"},
    {"/usr/share/assimp/models/STL/sphereWithHole.stl", "CAD"},
    {"/usr/share/assimp/models/STL/3DSMaxExport.STL", "CAD"},
    {"/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", "CAD"},
    {LINTAVOR_SOURCE_DIR "/tests/data/stl-models/objects/gearwheel.bin.stl", "CAD"},
};

struct TMesh {
  std::string Name;
  TIndices Indices;  // the triangles without a repeated corner
  std::size_t VertexCount = 0;
};

// An output's strips: restart form with ~0u (also how it is decoded) and joined into one
// strip (decoded with no restart index), or only the joined length where the joined form
// draws the restart form's triangles in the same order.
struct TOutput {
  TIndices Restart;
  TIndices Joined;
  std::size_t JoinedLength = 0;
};

// One output's figures on one mesh, per triangle drawn.
struct TFigures {
  double Joined = 0, Acmr16 = 0, Acmr32 = 0;
};

struct TTotals {
  double Triangles = 0, Drawn = 0, Joined = 0, Restart = 0, Misses16 = 0, Misses32 = 0;
  double RestartMisses16 = 0;  // the restart form's, where it draws in another order
  int Faults = 0;
  std::vector<TFigures> PerMesh;  // in the meshes' order
};

double Seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "grid": a 200 by 200 quad grid, to set beside the real meshes.
TMesh ReadMesh(const std::string& path) {
  if (path == "grid") {
    const lintavor::meshgen::TMeshData grid = lintavor::meshgen::Grid(200, 200);
    TMesh m;
    m.Name = "grid 200 x 200";
    m.VertexCount = static_cast<std::size_t>(grid.VertexCount);
    for (const auto& t : grid.Triangles) {
      for (int k = 0; k < 3; ++k) m.Indices.push_back(static_cast<unsigned int>(t[k]));
    }
    return m;
  }
  const std::string extension = path.substr(path.rfind('.') + 1);
  const auto format = orvu::FormatNamed(extension);
  if (!format) throw std::runtime_error("no reader for " + path);
  const orvu::Mesh mesh = orvu::ReadMeshFile(path, *format);
  TMesh m;
  m.Name = path.substr(path.rfind('/') + 1);
  m.VertexCount = mesh.vertices.size();
  for (const auto& t : mesh.triangles) {
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
    for (int k = 0; k < 3; ++k) m.Indices.push_back(static_cast<unsigned int>(t[k]));
  }
  return m;
}

// The length of strips joined as the module's form joins them: the last index and the next
// first, and that first again when the strip would start at an odd position.
std::size_t JoinedLength(const TIndices& restart) {
  std::size_t length = 0, strip = 0;
  auto close = [&] {
    if (strip == 0) return;
    if (length > 0) length += length % 2 == 0 ? 2 : 3;
    length += strip;
    strip = 0;
  };
  for (unsigned int i : restart) {
    if (i == ~0u) {
      close();
    } else {
      ++strip;
    }
  }
  close();
  return length;
}

TIndices Decode(const TIndices& strips, unsigned int restart) {
  TIndices list(lintavor_unstripify_bound(strips.size()));
  list.resize(lintavor_unstripify(list.data(), strips.data(), strips.size(), restart));
  return list;
}

// Each triangle rotated to start at its smallest corner, keeping its winding; sorted.
std::vector<std::array<unsigned int, 3>> Canonical(const TIndices& list) {
  std::vector<std::array<unsigned int, 3>> out;
  for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
    std::array<unsigned int, 3> c = {list[t], list[t + 1], list[t + 2]};
    while (c[0] > c[1] || c[0] > c[2]) std::rotate(c.begin(), c.begin() + 1, c.end());
    out.push_back(c);
  }
  std::sort(out.begin(), out.end());
  return out;
}

double Misses(const TIndices& list, std::size_t vertices, unsigned cache) {
  if (list.empty()) return 0;
  const auto s = meshopt_analyzeVertexCache(list.data(), list.size(), vertices, cache, 0, 0);
  return s.acmr * static_cast<double>(list.size() / 3);
}

void Add(TTotals& totals, const TMesh& mesh, const TIndices& drawn, std::size_t joined,
         std::size_t restart, bool check_winding) {
  const double triangles = static_cast<double>(drawn.size() / 3);
  const double misses16 = Misses(drawn, mesh.VertexCount, 16);
  const double misses32 = Misses(drawn, mesh.VertexCount, 32);
  totals.Triangles += static_cast<double>(mesh.Indices.size() / 3);
  totals.Drawn += triangles;
  totals.Joined += static_cast<double>(joined);
  totals.Restart += static_cast<double>(restart);
  totals.Misses16 += misses16;
  totals.Misses32 += misses32;
  if (triangles > 0) {
    totals.PerMesh.push_back(
        {static_cast<double>(joined) / triangles, misses16 / triangles, misses32 / triangles});
  }
  if (check_winding && Canonical(drawn) != Canonical(mesh.Indices)) ++totals.Faults;
}

// The cache figures are the joined form's, whose length they are paired with; the restart
// form's ACMR16 beside them. Both forms are checked.
void AddStrips(TTotals& totals, const TMesh& mesh, const TOutput& output, bool check) {
  const TIndices restart = Decode(output.Restart, ~0u);
  totals.RestartMisses16 += Misses(restart, mesh.VertexCount, 16);
  if (output.Joined.empty()) {
    Add(totals, mesh, restart, output.JoinedLength, output.Restart.size(), check);
    return;
  }
  const auto none = static_cast<unsigned int>(mesh.VertexCount);
  Add(totals, mesh, Decode(output.Joined, none), output.Joined.size(), output.Restart.size(),
      check);
  if (check && Canonical(restart) != Canonical(mesh.Indices)) ++totals.Faults;
}

TOutput Lintavor(const TMesh& mesh, int method) {
  TOutput o;
  o.Restart.resize(lintavor_stripify_bound(mesh.Indices.size()));
  std::size_t written = 0;
  lintavor_stripify(o.Restart.data(), &written, mesh.Indices.data(), mesh.Indices.size(),
                    mesh.VertexCount, method, ~0u);
  o.Restart.resize(written);
  o.Joined.resize(lintavor_stripify_bound(mesh.Indices.size()));
  lintavor_stripify_joined(o.Joined.data(), &written, mesh.Indices.data(), mesh.Indices.size(),
                           mesh.VertexCount, method);
  o.Joined.resize(written);
  return o;
}

TOutput CacheStrips(const TMesh& mesh, unsigned cache) {
  TOutput o;
  o.Restart.resize(lintavor_stripify_bound(mesh.Indices.size()));
  std::size_t written = 0;
  lintavor_stripify_cache(o.Restart.data(), &written, mesh.Indices.data(), mesh.Indices.size(),
                          mesh.VertexCount, cache, ~0u);
  o.Restart.resize(written);
  o.Joined.resize(lintavor_stripify_bound(mesh.Indices.size()));
  lintavor_stripify_cache_joined(o.Joined.data(), &written, mesh.Indices.data(),
                                 mesh.Indices.size(), mesh.VertexCount, cache);
  o.Joined.resize(written);
  return o;
}

// FNV-1a over the cache strips' outputs of one mesh, both forms, 16 and 32 entries.
std::uint64_t CacheStripsDigest(const TMesh& mesh) {
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](const TIndices& indices) {
    for (unsigned int i : indices) {
      for (int b = 0; b < 4; ++b) hash = (hash ^ ((i >> (8 * b)) & 0xFFu)) * 1099511628211ull;
    }
    hash = (hash ^ 0xFFu) * 1099511628211ull;  // the end of one buffer
  };
  for (unsigned cache : {16u, 32u}) {
    const TOutput o = CacheStrips(mesh, cache);
    add(o.Restart);
    add(o.Joined);
  }
  return hash;
}

TIndices MeshoptOrder(const TMesh& mesh, bool strip_order) {
  TIndices ordered(mesh.Indices.size());
  if (strip_order) {
    meshopt_optimizeVertexCacheStrip(ordered.data(), mesh.Indices.data(), mesh.Indices.size(),
                                     mesh.VertexCount);
  } else {
    meshopt_optimizeVertexCache(ordered.data(), mesh.Indices.data(), mesh.Indices.size(),
                                mesh.VertexCount);
  }
  return ordered;
}

TIndices MeshoptStrip(const TIndices& ordered, std::size_t vertices, unsigned int restart) {
  TIndices strip(meshopt_stripifyBound(ordered.size()));
  strip.resize(meshopt_stripify(strip.data(), ordered.data(), ordered.size(), vertices, restart));
  return strip;
}

TOutput Meshopt(const TMesh& mesh, bool strip_order) {
  const TIndices ordered = MeshoptOrder(mesh, strip_order);
  TOutput o;
  o.Restart = MeshoptStrip(ordered, mesh.VertexCount, ~0u);
  o.Joined = MeshoptStrip(ordered, mesh.VertexCount, 0);
  return o;
}

using TOpenMesh = OpenMesh::TriMesh_ArrayKernelT<>;

// OpenMesh's strips over the faces it accepts (it refuses non-manifold ones), joined as the
// module joins.
TOutput OpenMeshStrips(const TMesh& mesh) {
  TOpenMesh om;
  std::vector<TOpenMesh::VertexHandle> handles;
  for (std::size_t v = 0; v < mesh.VertexCount; ++v)
    handles.push_back(om.add_vertex(TOpenMesh::Point(0, 0, 0)));
  for (std::size_t t = 0; t < mesh.Indices.size(); t += 3) {
    om.add_face(handles[mesh.Indices[t]], handles[mesh.Indices[t + 1]],
                handles[mesh.Indices[t + 2]]);
  }
  OpenMesh::StripifierT<TOpenMesh> stripifier(om);
  stripifier.stripify();
  TOutput o;
  for (auto strip = stripifier.begin(); strip != stripifier.end(); ++strip) {
    if (!o.Restart.empty()) o.Restart.push_back(~0u);
    o.Restart.insert(o.Restart.end(), strip->begin(), strip->end());
  }
  o.JoinedLength = JoinedLength(o.Restart);
  return o;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::string csv;
  int runs = 5;
  bool per_mesh = false;
  bool digest = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--csv") == 0 && i + 1 < argc) {
      csv = argv[++i];
    } else if (std::strcmp(argv[i], "--per-mesh") == 0) {
      per_mesh = true;
    } else if (std::strcmp(argv[i], "--digest") == 0) {
      digest = true;
    } else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (paths.empty()) {
    for (const TMeshFile& f : kMeshes) paths.push_back(f.Path);
  }
  omerr().disable();
  std::vector<TMesh> meshes;
  for (const std::string& p : paths) meshes.push_back(ReadMesh(p));
  if (digest) {
    for (const TMesh& mesh : meshes) {
      std::printf("%016llx %s\n", static_cast<unsigned long long>(CacheStripsDigest(mesh)),
                  mesh.Name.c_str());
    }
    return 0;
  }

  const std::vector<std::pair<const char*, int>> methods = {
      {"Lintavor RN", LINTAVOR_RN},     {"Lintavor LNRN", LINTAVOR_LNRN},
      {"Lintavor LS", LINTAVOR_LS},     {"Lintavor LNLN", LINTAVOR_LNLN},
      {"Lintavor LNLS", LINTAVOR_LNLS},
  };
  std::vector<std::pair<std::string, TTotals>> rows;
  auto row = [&rows](const std::string& name) -> TTotals& {
    for (auto& r : rows) {
      if (r.first == name) return r.second;
    }
    rows.emplace_back(name, TTotals{});
    return rows.back().second;
  };
  std::printf("| mesh | vertices | triangles |\n|---|---:|---:|\n");
  for (const TMesh& mesh : meshes) {
    std::printf("| %s | %zu | %zu |\n", mesh.Name.c_str(), mesh.VertexCount,
                mesh.Indices.size() / 3);
  }
  if (per_mesh)
    std::printf("\n| mesh | output | joined | ACMR16 | ACMR32 |\n|---|---|---:|---:|---:|\n");
  for (const TMesh& mesh : meshes) {
    for (const auto& [name, method] : methods)
      AddStrips(row(name), mesh, Lintavor(mesh, method), true);
    for (unsigned cache : {16u, 32u}) {
      const std::string name = "Lintavor cache strips, " + std::to_string(cache) + " entries";
      AddStrips(row(name), mesh, CacheStrips(mesh, cache), true);
    }
    AddStrips(row("meshoptimizer: optimizeVertexCacheStrip + stripify"), mesh, Meshopt(mesh, true),
              true);
    AddStrips(row("meshoptimizer: optimizeVertexCache + stripify"), mesh, Meshopt(mesh, false),
              true);
    const TIndices list = MeshoptOrder(mesh, false);
    TTotals& as_list = row("meshoptimizer: optimizeVertexCache, as a list");
    Add(as_list, mesh, list, list.size(), list.size(), true);
    as_list.RestartMisses16 += Misses(list, mesh.VertexCount, 16);
    AddStrips(row("OpenMesh StripifierT"), mesh, OpenMeshStrips(mesh), false);
    if (per_mesh) {
      for (const char* name : {"Lintavor LNLN", "Lintavor cache strips, 16 entries",
                               "Lintavor cache strips, 32 entries",
                               "meshoptimizer: optimizeVertexCacheStrip + stripify",
                               "meshoptimizer: optimizeVertexCache + stripify",
                               "meshoptimizer: optimizeVertexCache, as a list"}) {
        const TFigures& f = row(name).PerMesh.back();
        std::printf("| %s | %s | %.3f | %.3f | %.3f |\n", mesh.Name.c_str(), name, f.Joined,
                    f.Acmr16, f.Acmr32);
      }
    }
  }

  std::printf(
      "\n| output | joined indices per triangle | restart | ACMR16 | ACMR32 | ACMR16, restart "
      "form | triangles drawn | faults |\n|---|---:|---:|---:|---:|---:|---:|---:|\n");
  FILE* out = csv.empty() ? nullptr : std::fopen(csv.c_str(), "w");
  if (out != nullptr) std::fprintf(out, "output,joined,restart,acmr16,acmr32,acmr16_restart\n");
  for (const auto& [name, t] : rows) {
    const double joined = t.Joined / t.Drawn, restart = t.Restart / t.Drawn;
    const double acmr16 = t.Misses16 / t.Drawn, acmr32 = t.Misses32 / t.Drawn;
    const double restart16 = t.RestartMisses16 / t.Drawn;
    std::printf("| %s | %.3f | %.3f | %.3f | %.3f | %.3f | %.0f of %.0f | %d |\n", name.c_str(),
                joined, restart, acmr16, acmr32, restart16, t.Drawn, t.Triangles, t.Faults);
    if (out != nullptr) {
      std::fprintf(out, "\"%s\",%.4f,%.4f,%.4f,%.4f,%.4f\n", name.c_str(), joined, restart, acmr16,
                   acmr32, restart16);
    }
  }
  if (out != nullptr) std::fclose(out);

  // Each mesh counted once, whatever its size: the mean of the per-mesh figures, and of each
  // output's figures over meshoptimizer's optimised strips' on the same mesh, with the count
  // of meshes where it takes fewer indices and transforms fewer vertices both.
  const TTotals& reference = row("meshoptimizer: optimizeVertexCache + stripify");
  std::printf(
      "\n| output | mean joined | mean ACMR16 | mean ACMR32 | joined / optimised strips' | "
      "ACMR16 / optimised strips' | meshes better on both |\n"
      "|---|---:|---:|---:|---:|---:|---:|\n");
  for (const auto& [name, t] : rows) {
    if (t.PerMesh.size() != reference.PerMesh.size() || t.PerMesh.empty()) continue;
    TFigures mean, ratio;
    int better = 0;
    for (std::size_t i = 0; i < t.PerMesh.size(); ++i) {
      const TFigures& f = t.PerMesh[i];
      const TFigures& r = reference.PerMesh[i];
      mean.Joined += f.Joined, mean.Acmr16 += f.Acmr16, mean.Acmr32 += f.Acmr32;
      ratio.Joined += f.Joined / r.Joined, ratio.Acmr16 += f.Acmr16 / r.Acmr16;
      better += f.Joined < r.Joined && f.Acmr16 < r.Acmr16;
    }
    const double n = static_cast<double>(t.PerMesh.size());
    std::printf("| %s | %.3f | %.3f | %.3f | %.3f | %.3f | %d of %zu |\n", name.c_str(),
                mean.Joined / n, mean.Acmr16 / n, mean.Acmr32 / n, ratio.Joined / n,
                ratio.Acmr16 / n, better, t.PerMesh.size());
  }

  // Times: each output's whole path from the triangle list to the restart buffer.
  const std::vector<std::pair<const char*, std::function<void(const TMesh&)>>> timed = {
      {"Lintavor cache strips, 16 entries",
       [](const TMesh& m) {
         TIndices strip(lintavor_stripify_bound(m.Indices.size()));
         std::size_t written = 0;
         lintavor_stripify_cache(strip.data(), &written, m.Indices.data(), m.Indices.size(),
                                 m.VertexCount, 16, ~0u);
       }},
      {"Lintavor LNLN",
       [](const TMesh& m) {
         TIndices strip(lintavor_stripify_bound(m.Indices.size()));
         std::size_t written = 0;
         lintavor_stripify(strip.data(), &written, m.Indices.data(), m.Indices.size(),
                           m.VertexCount, LINTAVOR_LNLN, ~0u);
       }},
      {"meshoptimizer: optimizeVertexCacheStrip + stripify",
       [](const TMesh& m) { MeshoptStrip(MeshoptOrder(m, true), m.VertexCount, ~0u); }},
      {"meshoptimizer: optimizeVertexCache + stripify",
       [](const TMesh& m) { MeshoptStrip(MeshoptOrder(m, false), m.VertexCount, ~0u); }},
  };
  std::printf("\n| path (restart buffer) | ms over all meshes, median of %d |\n|---|---:|\n", runs);
  for (const auto& [name, run] : timed) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
      double total = 0;
      for (const TMesh& mesh : meshes) total += Seconds([&] { run(mesh); });
      times.push_back(total);
    }
    std::printf("| %s | %.2f |\n", name, 1000 * Median(times));
  }
  return 0;
}
