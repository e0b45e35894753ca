// The builder's renumbered tables: on every mesh and by every method the strips are bit for
// bit those of the mesh's own order, in either renumbering, and the check of the triangles'
// order tells a grid from the same grid shuffled.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/Lintavor_main.h"
#include "engine/engine_core.h"
#include "engine/workers.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/golden_corpus.h"
#include "tests/support/meshgen.h"

namespace lintavor {
namespace {

using meshgen::TMeshData;

// Two meshes side by side, the second's vertices after the first's.
TMeshData Beside(TMeshData a, const TMeshData& b) {
  const std::int32_t offset = a.VertexCount;
  for (TTriangle t : b.Triangles) {
    for (int k = 0; k < 3; ++k) t[k] += offset;
    a.Triangles.push_back(t);
  }
  a.Positions.insert(a.Positions.end(), b.Positions.begin(), b.Positions.end());
  a.VertexCount += b.VertexCount;
  return a;
}

// The mesh with its vertex indices permuted, so that the vertices' order has no locality.
TMeshData ShuffledVertices(TMeshData mesh, std::uint32_t seed) {
  std::vector<std::int32_t> to(static_cast<std::size_t>(mesh.VertexCount));
  for (std::size_t v = 0; v < to.size(); ++v) to[v] = static_cast<std::int32_t>(v);
  for (std::size_t i = to.size(); i > 1; --i) {
    seed = seed * 1103515245u + 12345u;
    std::swap(to[i - 1], to[(seed >> 8) % i]);
  }
  for (TTriangle& t : mesh.Triangles) {
    for (int k = 0; k < 3; ++k) t[k] = to[static_cast<std::size_t>(t[k])];
  }
  return mesh;
}

// Triangles that share no edge, each once and one twice.
TMeshData Isolated(std::int32_t count) {
  TMeshData mesh;
  for (std::int32_t i = 0; i < count; ++i) {
    mesh.Triangles.push_back(TTriangle{{3 * i, 3 * i + 1, 3 * i + 2}});
    if (i % 7 == 3) mesh.Triangles.push_back(TTriangle{{3 * i, 3 * i + 1, 3 * i + 2}});
  }
  mesh.VertexCount = 3 * count;
  mesh.Positions.resize(static_cast<std::size_t>(mesh.VertexCount));
  return mesh;
}

struct TMeshCase {
  std::string Name;
  std::function<TMeshData()> Make;
};

// The golden corpus (holes, non-manifold edges, repeated vertices, duplicate triangles,
// soups, a fan, unused vertices, shuffled and ordered) and meshes of several components.
std::vector<TMeshCase> Meshes() {
  std::vector<TMeshCase> meshes;
  for (const golden::TCorpusMesh& m : golden::Corpus()) meshes.push_back({m.Name, m.Make});
  meshes.push_back({"components", [] {
                      return meshgen::Shuffled(
                          Beside(Beside(meshgen::Grid(30, 20), meshgen::Torus(12, 8)),
                                 meshgen::NonManifoldMix(9, 7)),
                          21);
                    }});
  meshes.push_back({"isolated", [] { return meshgen::Shuffled(Isolated(300), 22); }});
  meshes.push_back({"grid-beside-isolated", [] {
                      return meshgen::Shuffled(Beside(meshgen::Grid(40, 30), Isolated(50)), 23);
                    }});
  meshes.push_back({"shuffled-vertices-grid", [] {
                      return meshgen::Shuffled(ShuffledVertices(meshgen::Grid(60, 50), 24), 25);
                    }});
  meshes.push_back({"empty", [] { return TMeshData{}; }});
  return meshes;
}

// The strips' hash of one run; renumbered with the renumbering kept by vertex_span (INT_MAX:
// by vertices; -1: breadth first), else in the mesh's own order. Also asks that the run took
// the path it was given: a renumbered run releases Adjacency (an empty one has none).
std::uint64_t StripsHash(const TMeshData& data, std::int32_t method, bool renumbered,
                         std::int32_t vertex_span, int threads) {
  testing::TMeshPtr mesh = testing::MakeMesh(data);
  TEngineCore engine;
  engine.Threads = threads;
  engine.SeedRandom(1);
  if (renumbered) {
    engine.Renumbering.ReorderMinTriangles = 0;
    engine.Renumbering.ReorderNearSpan = -1;
    engine.Renumbering.VertexOrderNearSpan = vertex_span;
  }
  engine.MakeStrips(mesh.get(), method);
  EXPECT_EQ(engine.Adjacency.Table() == nullptr, renumbered || data.Triangles.empty());
  EXPECT_EQ(engine.Renumbering.CornerCopyTable(), nullptr);
  EXPECT_EQ(engine.Renumbering.RenumberTable(), nullptr);
  return golden::HashStrips(*mesh);
}

TEST(ReorderTest, RenumberedRunsGiveTheStripsOfTheMeshOrder) {
  for (const TMeshCase& m : Meshes()) {
    const TMeshData data = m.Make();
    for (std::int32_t method = 0; method < kMethodCount; ++method) {
      const std::uint64_t plain = StripsHash(data, method, false, 0, 1);
      EXPECT_EQ(StripsHash(data, method, true, INT_MAX, 1), plain)
          << m.Name << " " << kMethodNames[method] << " by vertices";
      EXPECT_EQ(StripsHash(data, method, true, -1, 3), plain)
          << m.Name << " " << kMethodNames[method] << " breadth first";
    }
  }
}

// The mean distance in index between neighbours, in the numbering number (null: the mesh's).
double MeanDistance(const TEngineCore& engine, std::int32_t n, const std::int32_t* number) {
  double sum = 0;
  std::int64_t count = 0;
  for (std::int32_t t = 0; t < n; ++t) {
    for (const std::int32_t g : engine.Adjacency.Table()[t].Neighbors) {
      if (g < 0) continue;
      sum += std::abs(number == nullptr ? g - t : number[g] - number[t]);
      ++count;
    }
  }
  return sum / static_cast<double>(count);
}

TEST(ReorderTest, BothRenumberingsBringTheNeighboursOfAShuffledGridClose) {
  const TMeshData data = meshgen::Shuffled(meshgen::Grid(120, 100), 3);
  for (const std::int32_t vertex_span : {INT_MAX, -1}) {
    testing::TMeshPtr mesh = testing::MakeMesh(data);
    TEngineCore engine;
    engine.UseMesh(mesh.get());
    engine.BuildAdjacency();
    TRenumbering renumbering;
    renumbering.VertexOrderNearSpan = vertex_span;
    TWorkers workers(ThreadBudget());
    renumbering.FillRenumber(engine.Input, engine.Adjacency.Table(), workers);
    const std::int32_t n = mesh->TriangleCount;
    const std::int32_t* number = renumbering.RenumberTable();
    std::vector<std::int32_t> sorted(number, number + n);
    std::sort(sorted.begin(), sorted.end());
    for (std::int32_t i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i) << "not a permutation";
    EXPECT_EQ(renumbering.RenumberQueueTable(), nullptr);
    EXPECT_GT(MeanDistance(engine, n, nullptr), 4000.0);
    // A row of the grid holds 240 triangles.
    EXPECT_LT(MeanDistance(engine, n, number), 250.0) << vertex_span;
  }
}

// What a renumbered set-up leaves for the builder, by either order, on threads threads.
struct TRenumberedTables {
  std::vector<std::int32_t> Links;    // neighbours and FreeCount of every entry
  std::vector<std::int32_t> Corners;  // the corners' copy
  std::vector<std::vector<std::int32_t>> Buckets;
  bool operator==(const TRenumberedTables&) const = default;
};

TRenumberedTables RenumberedSetUp(const TMeshData& data, std::int32_t vertex_span, int threads) {
  testing::TMeshPtr mesh = testing::MakeMesh(data);
  TEngineCore engine;
  engine.Threads = threads;
  engine.Renumbering.ReorderMinTriangles = 0;
  engine.Renumbering.ReorderNearSpan = -1;
  engine.Renumbering.VertexOrderNearSpan = vertex_span;
  engine.UseMesh(mesh.get());
  engine.BuildAdjacency();
  engine.SetUpBuild(kLNLN);
  TRenumberedTables tables;
  const std::int32_t n = mesh->TriangleCount;
  for (std::int32_t t = 0; t <= n; ++t) {
    const TNeighbor& link = engine.Build.Links[t];
    tables.Links.insert(tables.Links.end(),
                        {link.Neighbors[0], link.Neighbors[1], link.Neighbors[2], link.FreeCount});
  }
  for (std::int32_t t = 0; t < n; ++t) {
    for (int k = 0; k < 3; ++k) {
      tables.Corners.push_back(engine.Renumbering.CornerCopyTable()[3 * t + k]);
    }
  }
  for (std::int32_t b = 0; b < kBucketCount; ++b) {
    tables.Buckets.push_back(testing::BucketContents(engine.Buckets, b));
  }
  return tables;
}

TEST(ReorderTest, RenumberedTablesAreTheSameOnAnyNumberOfThreads) {
  // Big enough that every parallel step is split into several parts.
  const TMeshData data = meshgen::Shuffled(meshgen::NonManifoldMix(400, 200), 6);
  for (const std::int32_t vertex_span : {INT_MAX, -1}) {
    const TRenumberedTables one = RenumberedSetUp(data, vertex_span, 1);
    for (int threads : {2, 3, 8, 16}) {
      EXPECT_TRUE(RenumberedSetUp(data, vertex_span, threads) == one)
          << threads << " threads, " << vertex_span;
    }
  }
}

bool PoorLocality(const TMeshData& data, std::int32_t min_triangles, std::int32_t near_span) {
  testing::TMeshPtr mesh = testing::MakeMesh(data);
  TEngineCore engine;
  engine.UseMesh(mesh.get());
  engine.BuildAdjacency();
  TRenumbering renumbering;
  renumbering.ReorderMinTriangles = min_triangles;
  renumbering.ReorderNearSpan = near_span;
  TWorkers workers(ThreadBudget());
  return renumbering.PoorLocality(engine.Adjacency.Table(), mesh->TriangleCount, workers);
}

TEST(ReorderTest, OrderCheckTellsAGridFromTheSameGridShuffled) {
  const TMeshData grid = meshgen::Grid(300, 200);  // rows of 600 triangles
  const TMeshData shuffled = meshgen::Shuffled(grid, 4);
  EXPECT_FALSE(PoorLocality(grid, 0, 1024));
  EXPECT_TRUE(PoorLocality(shuffled, 0, 1024));
  // Neighbours a row apart are near by the default span, and so is every neighbour of a
  // mesh too small to be renumbered.
  EXPECT_FALSE(PoorLocality(meshgen::Grid(3000, 40), 0, kReorderNearSpan));
  EXPECT_FALSE(PoorLocality(shuffled, kReorderMinTriangles, 1024));
  EXPECT_TRUE(PoorLocality(meshgen::Shuffled(meshgen::Grid(500, 400), 5), kReorderMinTriangles,
                           kReorderNearSpan));
  EXPECT_FALSE(PoorLocality(TMeshData{}, 0, -1));
}

}  // namespace
}  // namespace lintavor
