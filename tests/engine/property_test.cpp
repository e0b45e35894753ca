// Over generated meshes and all five methods: read three at a time, the strips hold every
// triangle that repeats no vertex exactly once, with its three vertices, and nothing else
// that repeats no vertex; on consistently oriented meshes every such triple, with odd
// positions flipped, keeps its triangle's winding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Lintavor_main.h"
#include "tests/engine/engine_fixture.h"

namespace lintavor {
namespace {

using testing::MakeMesh;
using testing::StripVertices;
using testing::TMeshPtr;
using TTriple = std::array<std::int32_t, 3>;
using TTally = std::map<TTriple, int>;

// Such triples are left out of both tallies, so a vertex repeated inside a strip adds no triangle,
// and a mesh triangle that repeats a vertex is not expected back.
bool Degenerate(const TTriple& t) { return t[0] == t[1] || t[1] == t[2] || t[0] == t[2]; }

// The key that ignores winding: (1, 5, 4) and (4, 1, 5) both become (1, 4, 5), and so does the
// reversed (5, 1, 4).
TTriple Sorted(TTriple t) {
  std::sort(t.begin(), t.end());
  return t;
}

// The rotation that starts at the least vertex: equal for triples of equal winding.
TTriple Rotated(const TTriple& t) {
  // The least vertex is unique because callers drop degenerate triples first. (4, 1, 5) has it at
  // 1 and gives (1, 5, 4), while the opposite winding (5, 1, 4) gives (1, 4, 5).
  const int first = static_cast<int>(std::min_element(t.begin(), t.end()) - t.begin());
  return {t[first], t[(first + 1) % 3], t[(first + 2) % 3]};
}

struct TMeshCase {
  std::string name;
  std::function<meshgen::TMeshData()> make;
};

// GoogleTest finds this overload by argument-dependent lookup and prints a parameter by its name.
void PrintTo(const TMeshCase& c, std::ostream* os) { *os << c.name; }

class StripsReproduceTheMesh
    : public ::testing::TestWithParam<std::tuple<TMeshCase, std::int32_t>> {};

TEST_P(StripsReproduceTheMesh, EveryTriangleOnceWithItsWinding) {
  const auto& [mesh_case, method] = GetParam();
  const meshgen::TMeshData data = mesh_case.make();
  TMeshPtr mesh = MakeMesh(data);
  TEngineCore engine;
  engine.SeedRandom(11);
  engine.MakeStrips(mesh.get(), method);

  // Expectations come from the generated data, not from the mesh after the run. The maps count
  // occurrences, so a triangle present twice must come back twice.
  TTally expected_sets, expected_windings;
  for (const TTriangle& t : data.Triangles) {
    const TTriple triple{t[0], t[1], t[2]};
    if (Degenerate(triple)) continue;
    ++expected_sets[Sorted(triple)];
    ++expected_windings[Rotated(triple)];
  }
  TTally sets, windings;
  const std::int32_t strip_count = mesh->StripCount;
  ASSERT_GT(strip_count, 0);
  // Strips may be longer than StripCount; only the first strip_count entries are read below.
  ASSERT_LE(strip_count, Length(mesh->Strips.get()));
  for (std::int32_t i = 0; i < strip_count; ++i) {
    const std::vector<std::int32_t> v = StripVertices(*mesh, i);
    ASSERT_GE(v.size(), 3u) << "strip " << i;
    ASSERT_EQ(Length(mesh->Strips.get()[i].Vertices.get()), static_cast<std::int32_t>(v.size()));
    for (std::int32_t index : v) {
      ASSERT_TRUE(index >= 0 && index < data.VertexCount) << "strip " << i << ": " << index;
    }
    for (std::size_t p = 0; p + 2 < v.size(); ++p) {
      TTriple triple{v[p], v[p + 1], v[p + 2]};
      if (Degenerate(triple)) continue;
      // The parity is that of the position in the strip, so skipped degenerate triples still count
      // towards it. Strip 0, 1, 4, 5 gives (0, 1, 4) at p = 0; at p = 1, (1, 4, 5) is swapped to
      // (4, 1, 5), which rotates to (1, 5, 4), the grid's T3.
      if (p % 2 == 1) std::swap(triple[0], triple[1]);
      ++sets[Sorted(triple)];
      ++windings[Rotated(triple)];
    }
  }
  EXPECT_EQ(sets, expected_sets);
  // Without consistent orientation, two triangles on a shared edge can disagree in winding, so
  // only the vertex sets are compared.
  if (data.Oriented) {
    EXPECT_EQ(windings, expected_windings);
  }
  EXPECT_EQ(engine.Build.RemainingCount, 0);
}

std::vector<TMeshCase> MeshCases() {
  using namespace meshgen;
  std::vector<TMeshCase> cases = {
      {"Grid2x2", [] { return Grid(2, 2); }},
      {"Grid31x17", [] { return Grid(31, 17); }},
      {"ShuffledGrid", [] { return Shuffled(Grid(24, 19), 1); }},
      {"Torus", [] { return Torus(23, 11); }},
      {"ShuffledTorus", [] { return Shuffled(Torus(16, 9), 2); }},
      {"Sphere", [] { return Sphere(9, 14); }},
      {"ShuffledSphere", [] { return Shuffled(Sphere(12, 20), 3); }},
      {"GridWithHoles", [] { return GridWithHoles(27, 21); }},
      {"ShuffledGridWithHoles", [] { return Shuffled(GridWithHoles(23, 18), 4); }},
      {"NonManifoldMix", [] { return NonManifoldMix(7, 6); }},
      {"ShuffledNonManifoldMix", [] { return Shuffled(NonManifoldMix(9, 5), 5); }},
  };
  // Soups over few vertices: mostly triangles on shared edges, repeats and duplicates.
  for (std::int32_t seed = 1; seed <= 30; ++seed) {
    // The seed is captured by value because the generator runs long after this loop has ended.
    // Here the second argument runs from 4 to 11, in the small soups from 3 to 7.
    cases.push_back(
        {"Soup" + std::to_string(seed), [seed] { return RandomSoup(100, 4 + seed % 8, seed); }});
    cases.push_back({"SmallSoup" + std::to_string(seed),
                     [seed] { return RandomSoup(20 + seed % 40, 3 + seed % 5, seed); }});
  }
  return cases;
}

// Test names must be unique within the suite, so every mesh needs a name of its own; an example is
// Torus_LNLN.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<TMeshCase, std::int32_t>>& info) {
  return std::get<0>(info.param).name + "_" + kMethodNames[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Meshes, StripsReproduceTheMesh,
                         ::testing::Combine(::testing::ValuesIn(MeshCases()),
                                            ::testing::Range<std::int32_t>(0, kMethodCount)),
                         CaseName);

// Checks the premise of the winding comparison: meshes flagged Oriented really are. An edge
// traversed twice in the same direction would mean two triangles of opposing winding.
TEST(Generators, OrientedMeshesTraverseEveryEdgeOnceEachWay) {
  using namespace meshgen;
  struct Case {
    const char* name;
    TMeshData data;
    bool closed;
  };
  for (const Case& c :
       {Case{"grid", Grid(5, 4), false}, Case{"torus", Torus(7, 5), true},
        Case{"sphere", Sphere(6, 8), true}, Case{"holes", GridWithHoles(12, 12), false},
        Case{"shuffled", Shuffled(Torus(6, 6), 9), true}}) {
    std::map<std::pair<std::int32_t, std::int32_t>, int> edges;
    for (const TTriangle& t : c.data.Triangles) {
      for (int k = 0; k < 3; ++k) ++edges[{t[k], t[(k + 1) % 3]}];
    }
    for (const auto& [edge, count] : edges) {
      EXPECT_EQ(count, 1) << c.name;
      if (c.closed) {
        // Boundary edges have no reverse, so this is asked only of closed meshes.
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << c.name;
      }
    }
    EXPECT_TRUE(c.data.Oriented) << c.name;
    EXPECT_EQ(static_cast<std::int32_t>(c.data.Positions.size()), c.data.VertexCount) << c.name;
  }
  // 7 * 5 cells of two triangles make 70; the sphere below has 16 + 64 = 80.
  EXPECT_EQ(Torus(7, 5).Triangles.size(), 70u);
  EXPECT_EQ(Sphere(6, 8).Triangles.size(), 2u * 8 + 2u * 8 * 4);
  EXPECT_FALSE(NonManifoldMix(4, 4).Oriented);
}

}  // namespace
}  // namespace lintavor
