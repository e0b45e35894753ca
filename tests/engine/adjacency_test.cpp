#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "engine/adjacency.h"
#include "engine/engine_core.h"
#include "engine/workers.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/meshgen.h"

namespace lintavor {
namespace {

using testing::MakeMesh;
using testing::SmallGrid;
using testing::TMeshPtr;

using TRow = std::array<std::int32_t, 4>;  // slots 0, 1, 2, then FreeCount

std::vector<TRow> Rows(const TNeighbor* table, std::int32_t n) {
  std::vector<TRow> rows;
  for (std::int32_t t = 0; t < n; ++t) {
    const TNeighbor& e = table[t];
    rows.push_back({e.Neighbors[0], e.Neighbors[1], e.Neighbors[2], e.FreeCount});
  }
  return rows;
}

// The adjacency of mesh's triangles, built on threads threads with the lists held as
// holding says, as rows.
std::vector<TRow> AdjacencyRows(const TTriStrips& mesh, int threads,
                                TListHolding holding = TListHolding::kAll) {
  TWorkers workers(threads);
  TIncidence incidence;
  TAdjacency adjacency;
  adjacency.Build(SpanOf(mesh.Triangles, mesh.TriangleCount, mesh.VertexCount), incidence, workers,
                  holding);
  EXPECT_EQ(incidence.Start(), nullptr);  // released at the end of the build
  return Rows(adjacency.Table(), mesh.TriangleCount);
}

// Slots 0, 1, 2 of row t.
std::array<std::int32_t, 3> Slots(const std::vector<TRow>& rows, std::int32_t t) {
  return {rows[t][0], rows[t][1], rows[t][2]};
}

class AdjacencyTest : public ::testing::Test {
 protected:
  void Build(TMeshPtr mesh) {
    mesh_ = std::move(mesh);
    engine_.UseMesh(mesh_.get());
    engine_.BuildAdjacency();
  }
  TMeshPtr mesh_;
  TEngineCore engine_;
};

TEST_F(AdjacencyTest, GridOfTheWorkedExample) {
  Build(MakeMesh(SmallGrid()));
  const std::vector<TRow> expected = {{-1, 3, 1, 2}, {0, 4, -1, 2},  {-1, -1, 3, 1}, {2, 6, 0, 3},
                                      {1, 7, 5, 3},  {4, -1, -1, 1}, {3, -1, 7, 2},  {6, -1, 4, 2}};
  EXPECT_EQ(Rows(engine_.Adjacency.Table(), 8), expected);
  EXPECT_EQ(Length(engine_.Adjacency.Table()), 9);  // one to spare for Links' Sentinel
  EXPECT_EQ(engine_.Incidence.Start(), nullptr);    // released at the end of the build
  EXPECT_EQ(engine_.Incidence.Items(), nullptr);
  EXPECT_EQ(engine_.OppositeVertex(2, 2, 5, 1), 4);

  engine_.InitLinks();
  std::vector<TRow> links = expected;
  for (TRow& row : links) {
    for (int k = 0; k < 3; ++k) {
      if (row[k] == -1) row[k] = 8;
    }
  }
  links.push_back({8, 8, 8, UsedMark});
  EXPECT_EQ(engine_.Build.Sentinel, 8);
  EXPECT_EQ(Length(engine_.Build.Links), 9);
  EXPECT_EQ(Rows(engine_.Build.Links, 9), links);
  // Made over in place: the run gives the array back to Adjacency at its end.
  EXPECT_EQ(engine_.Adjacency.Table(), nullptr);
  EXPECT_EQ(UsedMark, 1073741823);
}

// The triangles that name vertex v, from the incidence lists.
std::vector<std::int32_t> IncidenceOf(const TIncidence& incidence, std::int32_t v) {
  const std::int32_t* start = incidence.Start();
  return std::vector<std::int32_t>(incidence.Items() + start[v], incidence.Items() + start[v + 1]);
}

// The incidence lists of mesh's triangles.
void FillIncidence(TIncidence& incidence, const TTriStrips& mesh) {
  TWorkers workers(ThreadBudget());
  incidence.Fill(SpanOf(mesh.Triangles, mesh.TriangleCount, mesh.VertexCount), workers);
}

TEST_F(AdjacencyTest, IncidenceListsTheTrianglesOfEachVertexInOrder) {
  const TMeshPtr mesh = MakeMesh(SmallGrid());
  TIncidence incidence;
  FillIncidence(incidence, *mesh);
  EXPECT_EQ(IncidenceOf(incidence, 4), (std::vector<std::int32_t>{0, 1, 3, 4, 6, 7}));
  EXPECT_EQ(IncidenceOf(incidence, 2), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(Length(incidence.Start()), 10);
  EXPECT_EQ(Length(incidence.Items()), 24);
}

TEST_F(AdjacencyTest, IncidenceEndsAtTheHighestVertexNamed) {
  // A fan of n triangles around vertex 0, one triangle naming vertex 1 three times, and
  // VertexCount far beyond the highest vertex named.
  for (std::int32_t fan : {1, 6, 7, 13}) {
    std::vector<TTriangle> triangles;
    for (std::int32_t i = 0; i < fan; ++i) triangles.push_back({{0, 2 + i, 3 + i}});
    triangles.push_back({{1, 1, 1}});
    TMeshPtr mesh = MakeMesh(fan + 3, triangles);
    mesh->VertexCount = 1000000;
    TIncidence incidence;
    FillIncidence(incidence, *mesh);
    EXPECT_EQ(Length(incidence.Start()), fan + 4) << fan << " triangles";
    EXPECT_EQ(IncidenceOf(incidence, 0).size(), static_cast<std::size_t>(fan));
    EXPECT_EQ(IncidenceOf(incidence, 1), std::vector<std::int32_t>(3, fan));
    EXPECT_EQ(IncidenceOf(incidence, fan + 2), std::vector<std::int32_t>{fan - 1});
    const TRow lone = AdjacencyRows(*mesh, ThreadBudget())[fan];  // nothing else names vertex 1
    EXPECT_EQ(lone[0], -1);
    EXPECT_EQ(lone[2], -1);
    EXPECT_EQ(lone[3], 0);
  }
}

TEST_F(AdjacencyTest, NeighboursAcrossAnEdgeWhateverTheDirection) {
  // 0 and 1 traverse edge 1-2 in opposite directions, 2 and 3 edge 4-5 in the same one.
  const std::vector<TRow> rows = AdjacencyRows(
      *MakeMesh(7, {{{0, 1, 2}}, {{2, 1, 3}}, {{4, 5, 6}}, {{4, 5, 3}}}), ThreadBudget());
  EXPECT_EQ(Slots(rows, 0), (std::array<std::int32_t, 3>{-1, 1, -1}));
  EXPECT_EQ(Slots(rows, 1), (std::array<std::int32_t, 3>{0, -1, -1}));
  EXPECT_EQ(Slots(rows, 2), (std::array<std::int32_t, 3>{3, -1, -1}));
  EXPECT_EQ(Slots(rows, 3), (std::array<std::int32_t, 3>{2, -1, -1}));
}

TEST_F(AdjacencyTest, ThreeTrianglesOnOneEdgeAreOneSided) {
  const std::vector<TRow> rows =
      AdjacencyRows(*MakeMesh(5, {{{0, 1, 2}}, {{1, 0, 3}}, {{0, 1, 4}}}), ThreadBudget());
  EXPECT_EQ(Slots(rows, 0)[0], 1);
  EXPECT_EQ(Slots(rows, 1)[0], 0);
  EXPECT_EQ(Slots(rows, 2)[0], 0);  // 2 names 0, which does not count 2
  EXPECT_EQ(rows[0][3], 1);
}

TEST_F(AdjacencyTest, RepeatedVerticesAndDuplicates) {
  // 0 = (v, v, w) with v = 0, w = 1; 1 uses v and w; 2 uses v only; 3 = (v, v, v);
  // 4 and 5 share all three vertices 5, 6, 7.
  const std::vector<TRow> rows = AdjacencyRows(
      *MakeMesh(8, {{{0, 0, 1}}, {{2, 1, 0}}, {{0, 3, 4}}, {{0, 0, 0}}, {{5, 6, 7}}, {{7, 6, 5}}}),
      ThreadBudget());
  EXPECT_EQ(Slots(rows, 0), (std::array<std::int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(rows[0][3], 3);  // one neighbour counted in every slot
  EXPECT_EQ(Slots(rows, 3), (std::array<std::int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(Slots(rows, 2), (std::array<std::int32_t, 3>{-1, -1, -1}));
  EXPECT_EQ(Slots(rows, 4), (std::array<std::int32_t, 3>{5, 5, 5}));
  EXPECT_EQ(Slots(rows, 5), (std::array<std::int32_t, 3>{4, 4, 4}));
}

TEST_F(AdjacencyTest, TwoTriangleDuplicatesDeferToALowerTriangleOnTheirEdge) {
  const std::vector<TRow> rows =
      AdjacencyRows(*MakeMesh(4, {{{0, 1, 3}}, {{0, 1, 2}}, {{0, 1, 2}}}), ThreadBudget());
  EXPECT_EQ(Slots(rows, 1), (std::array<std::int32_t, 3>{0, 2, 2}));
  EXPECT_EQ(Slots(rows, 2), (std::array<std::int32_t, 3>{0, 1, 1}));
}

// Across each slot, straight from the rule: the lowest other triangle naming both ends.
std::vector<TRow> ReferenceAdjacency(const std::vector<TTriangle>& triangles) {
  const auto names = [](const TTriangle& u, std::int32_t x) {
    return u[0] == x || u[1] == x || u[2] == x;
  };
  std::vector<TRow> rows;
  const auto n = static_cast<std::int32_t>(triangles.size());
  for (std::int32_t t = 0; t < n; ++t) {
    TRow row{-1, -1, -1, 0};
    for (int k = 0; k < 3; ++k) {
      const std::int32_t a = triangles[t][k];
      const std::int32_t b = triangles[t][(k + 1) % 3];
      for (std::int32_t u = 0; u < n && row[k] < 0; ++u) {
        if (u != t && names(triangles[u], a) && names(triangles[u], b)) row[k] = u;
      }
      row[3] += row[k] >= 0;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(AdjacencyTest, ListsLongAndShortFollowTheRule) {
  // Long incidence lists: fans around one apex in either winding, with spokes shared by a
  // third triangle, triangles naming the apex twice and a duplicate; a soup over few
  // vertices; a fan whose apex is the far end of half its slots. Short ones: a soup whose
  // vertices have about seven triangles each, edges shared by one, two or three of them in
  // either direction.
  const auto fan = [](std::int32_t n, bool reversed) {
    std::vector<TTriangle> t;
    for (std::int32_t i = 0; i < n; ++i) {
      t.push_back(reversed ? TTriangle{{0, 2 + i, 1 + i}} : TTriangle{{0, 1 + i, 2 + i}});
    }
    for (std::int32_t i = 3; i < n; i += 7) t.push_back({{1 + i, 0, n + 5}});
    t.push_back({{0, 0, 5}});
    t.push_back({{9, 0, 0}});
    t.push_back(t[40]);
    return t;
  };
  std::vector<TTriangle> rim_first;
  for (std::int32_t i = 0; i < 80; ++i) rim_first.push_back({{1 + i, 2 + i, 0}});
  const std::vector<std::vector<TTriangle>> meshes = {
      fan(100, false), fan(100, true), meshgen::RandomSoup(400, 12, 3).Triangles, rim_first,
      meshgen::RandomSoup(90, 40, 5).Triangles};
  for (std::size_t m = 0; m < meshes.size(); ++m) {
    EXPECT_EQ(AdjacencyRows(*MakeMesh(200, meshes[m]), ThreadBudget()),
              ReferenceAdjacency(meshes[m]))
        << "mesh " << m;
  }
}

// The same rule through maps: the triangles naming both ends of each pair of vertices, and
// those naming each vertex, in increasing order; fast enough for meshes that the build
// splits among threads.
std::vector<TRow> ReferenceAdjacencyByPairs(const std::vector<TTriangle>& triangles) {
  std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::int32_t>> naming;
  const auto n = static_cast<std::int32_t>(triangles.size());
  for (std::int32_t t = 0; t < n; ++t) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const std::int32_t a = triangles[t][i];
        const std::int32_t b = triangles[t][j];
        std::vector<std::int32_t>& list = naming[{std::min(a, b), std::max(a, b)}];
        if (a <= b && (list.empty() || list.back() != t)) list.push_back(t);
      }
    }
  }
  std::vector<TRow> rows;
  for (std::int32_t t = 0; t < n; ++t) {
    TRow row{-1, -1, -1, 0};
    for (int k = 0; k < 3; ++k) {
      const std::int32_t a = triangles[t][k];
      const std::int32_t b = triangles[t][(k + 1) % 3];
      for (const std::int32_t u : naming[{std::min(a, b), std::max(a, b)}]) {
        if (u != t) {
          row[k] = u;
          break;
        }
      }
      row[3] += row[k] >= 0;
    }
    rows.push_back(row);
  }
  return rows;
}

// Random meshes for the rule: each triangle's corners lie within Reach of a random vertex,
// so that edges are shared by one to several triangles in either direction and many
// triangles repeat a vertex (Reach 0 names one vertex three times); a share of them name
// a hub vertex, whose list is long, and some are copies of earlier ones. Spread multiplies
// every index, leaving most of the indices in the span unnamed.
struct TRandomMeshCase {
  std::int32_t Triangles;
  std::int32_t Vertices;
  std::int32_t Reach;
  double HubShare;
  std::int32_t Spread;
};

std::vector<TTriangle> RandomMesh(const TRandomMeshCase& c, std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto below = [&](std::int32_t n) {
    return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n));
  };
  std::vector<TTriangle> triangles;
  while (static_cast<std::int32_t>(triangles.size()) < c.Triangles) {
    if (!triangles.empty() && below(16) == 0) {
      triangles.push_back(triangles[below(static_cast<std::int32_t>(triangles.size()))]);
      continue;
    }
    const std::int32_t centre = below(c.Vertices);
    TTriangle t;
    for (int k = 0; k < 3; ++k) {
      const std::int32_t v = centre + below(2 * c.Reach + 1) - c.Reach;
      t[k] = std::clamp(v, 0, c.Vertices - 1);
    }
    if (std::uniform_real_distribution<double>(0, 1)(random) < c.HubShare) t[below(3)] = 0;
    triangles.push_back(t);
  }
  for (TTriangle& t : triangles) {
    for (int k = 0; k < 3; ++k) t[k] = t[k] * c.Spread + (c.Spread > 1 ? 7 : 0);
  }
  return triangles;
}

TEST(AdjacencyRuleTest, RandomSmallMeshesFollowTheRule) {
  const TRandomMeshCase cases[] = {
      {1, 3, 1, 0, 1},        {2, 2, 1, 0, 1},          {12, 5, 1, 0, 1},     {60, 20, 0, 0, 1},
      {200, 40, 2, 0, 1},     {200, 40, 2, 0.1, 1},     {300, 30, 3, 0.3, 1}, {300, 500, 4, 0, 1},
      {250, 60, 2, 0.05, 97}, {120, 400, 1, 0.5, 1000},
  };
  for (const TRandomMeshCase& c : cases) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
      const std::vector<TTriangle> triangles = RandomMesh(c, seed);
      const std::int32_t vertex_count = (c.Vertices - 1) * c.Spread + 8;
      ASSERT_EQ(AdjacencyRows(*MakeMesh(vertex_count, triangles), 1), ReferenceAdjacency(triangles))
          << c.Triangles << " triangles over " << c.Vertices << ", reach " << c.Reach << ", hub "
          << c.HubShare << ", spread " << c.Spread << ", seed " << seed;
    }
  }
}

TEST(AdjacencyRuleTest, RandomMeshesSplitAmongThreadsFollowTheRule) {
  // Large enough that every phase is split among the threads; the two references agree.
  const std::vector<TTriangle> small = RandomMesh({400, 60, 2, 0.05, 1}, 3);
  EXPECT_EQ(ReferenceAdjacencyByPairs(small), ReferenceAdjacency(small));
  const TRandomMeshCase cases[] = {
      {140000, 60000, 2, 0, 1},
      {140000, 60000, 3, 0.002, 1},
      {100000, 2000, 1, 0.0005, 1},
      {100000, 50000, 2, 0.001, 50},
  };
  for (const TRandomMeshCase& c : cases) {
    const std::vector<TTriangle> triangles = RandomMesh(c, 5);
    const std::vector<TRow> expected = ReferenceAdjacencyByPairs(triangles);
    const std::int32_t vertex_count = (c.Vertices - 1) * c.Spread + 8;
    TMeshPtr mesh = MakeMesh(vertex_count, triangles);
    for (const int threads : {1, 2, 3, 8}) {
      for (const TListHolding holding : {TListHolding::kAll, TListHolding::kBatches}) {
        ASSERT_EQ(AdjacencyRows(*mesh, threads, holding), expected)
            << c.Triangles << " triangles over " << c.Vertices << ", spread " << c.Spread << ", "
            << threads << " threads, held " << (holding == TListHolding::kAll ? "all" : "batched");
      }
    }
  }
}

// Every batch's lists, key by key, with the keys the batches cover, in order.
struct TBatchedLists {
  std::vector<std::pair<std::int32_t, std::int32_t>> Keys;
  std::vector<std::vector<std::int32_t>> Lists;
};

TBatchedLists ListsByBatch(const TTriStrips& mesh, int threads,
                           TListHolding holding = TListHolding::kBatches) {
  TWorkers workers(threads);
  TIncidence incidence;
  TBatchedLists batched;
  incidence.FillInBatches(SpanOf(mesh.Triangles, mesh.TriangleCount, mesh.VertexCount), workers,
                          holding, [&](std::int32_t first, std::int32_t last) {
                            batched.Keys.emplace_back(first, last);
                            for (std::int32_t key = first; key < last; ++key) {
                              batched.Lists.push_back(IncidenceOf(incidence, key));
                            }
                          });
  return batched;
}

TEST(IncidenceBatchesTest, ABandedMeshTakesItsListsInBatchesWhenAskedAnotherAllAtOnce) {
  const meshgen::TMeshData grid = meshgen::Grid(300, 250);
  const TMeshPtr banded = MakeMesh(grid);
  const TMeshPtr shuffled = MakeMesh(meshgen::Shuffled(grid, 3));
  TIncidence whole;
  FillIncidence(whole, *banded);
  std::vector<std::vector<std::int32_t>> all;
  const std::int32_t keys = Length(whole.Start()) - 1;
  for (std::int32_t key = 0; key < keys; ++key) all.push_back(IncidenceOf(whole, key));
  for (const int threads : {1, 4}) {
    const TBatchedLists batched = ListsByBatch(*banded, threads);
    EXPECT_EQ(batched.Lists, all) << threads << " threads";
    ASSERT_FALSE(batched.Keys.empty());
    EXPECT_EQ(batched.Keys.front().first, 0);
    EXPECT_EQ(batched.Keys.back().second, keys);
    for (std::size_t b = 1; b < batched.Keys.size(); ++b) {
      EXPECT_EQ(batched.Keys[b].first, batched.Keys[b - 1].second);
    }
    // A batch holds at most about a third of the corners.
    EXPECT_GE(batched.Keys.size(), 3u) << threads << " threads";
    EXPECT_EQ(ListsByBatch(*shuffled, threads).Keys.size(), 1u) << threads << " threads";
    const TBatchedLists held_whole = ListsByBatch(*banded, threads, TListHolding::kAll);
    EXPECT_EQ(held_whole.Lists, all) << threads << " threads";
    EXPECT_EQ(held_whole.Keys.size(), 1u) << threads << " threads";
  }
}

TEST(AdjacencyRuleTest, BandedMeshesFilledInBatchesFollowTheRule) {
  // The random meshes in the order of their highest corner, as many writers give them: the
  // lists then come in batches, and a long list (the hub's) lies outside the batch of most
  // of the slots whose edge ends there.
  const TRandomMeshCase cases[] = {
      {140000, 60000, 2, 0, 1},
      {140000, 60000, 3, 0.002, 1},
      {100000, 50000, 2, 0.001, 50},
  };
  for (const TRandomMeshCase& c : cases) {
    std::vector<TTriangle> triangles = RandomMesh(c, 7);
    const auto highest = [](const TTriangle& t) { return std::max({t[0], t[1], t[2]}); };
    std::stable_sort(
        triangles.begin(), triangles.end(),
        [&](const TTriangle& x, const TTriangle& y) { return highest(x) < highest(y); });
    const std::vector<TRow> expected = ReferenceAdjacencyByPairs(triangles);
    const std::int32_t vertex_count = (c.Vertices - 1) * c.Spread + 8;
    TMeshPtr mesh = MakeMesh(vertex_count, triangles);
    ASSERT_GT(ListsByBatch(*mesh, 3).Keys.size(), 1u);
    for (const int threads : {1, 2, 3, 8}) {
      for (const TListHolding holding : {TListHolding::kAll, TListHolding::kBatches}) {
        ASSERT_EQ(AdjacencyRows(*mesh, threads, holding), expected)
            << c.Triangles << " triangles over " << c.Vertices << ", spread " << c.Spread << ", "
            << threads << " threads, held " << (holding == TListHolding::kAll ? "all" : "batched");
      }
    }
  }
}

TEST_F(AdjacencyTest, NoTrianglesLeaveOnlyTheSentinel) {
  Build(MakeMesh(3, {}));
  EXPECT_EQ(engine_.Adjacency.Table(), nullptr);
  engine_.InitLinks();
  ASSERT_EQ(Length(engine_.Build.Links), 1);
  EXPECT_EQ(Rows(engine_.Build.Links, 1), (std::vector<TRow>{{0, 0, 0, UsedMark}}));
}

TEST_F(AdjacencyTest, SameTriangleAsksWhetherEveryEntryIsGiven) {
  // FormsTriangle also asks that every given vertex be an entry.
  Build(MakeMesh(8, {{{3, 3, 5}}, {{1, 2, 6}}}));
  struct Case {
    std::int32_t t, x, y, z;
    bool same, forms;
  };
  for (Case c :
       {Case{0, 5, 3, 7, true, false}, Case{0, 3, 5, 5, true, true}, Case{1, 1, 2, 2, false, false},
        Case{1, 6, 1, 2, true, true}, Case{1, 2, 6, 7, false, false}}) {
    EXPECT_EQ(engine_.SameTriangle(c.t, c.x, c.y, c.z), c.same)
        << c.t << ": " << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(engine_.FormsTriangle(c.t, c.x, c.y, c.z), c.forms)
        << c.t << ": " << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(AdjacencyTest, OppositeVertexIsMinusOneWhenNothingLiesOffTheEdge) {
  // 1 = (p, q, p) across edge p-q of 0; 2 has no neighbour across slot 2.
  Build(MakeMesh(4, {{{0, 1, 2}}, {{0, 1, 0}}, {{2, 3, 1}}}));
  EXPECT_EQ(engine_.OppositeVertex(0, 0, 0, 1), -1);
  EXPECT_EQ(engine_.OppositeVertex(2, 2, 1, 2), 0);
  ASSERT_EQ(engine_.Adjacency.Table()[2].Neighbors[0], -1);
  EXPECT_EQ(engine_.OppositeVertex(2, 0, 2, 3), -1);
}

}  // namespace
}  // namespace lintavor
