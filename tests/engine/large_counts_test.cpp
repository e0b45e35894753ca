// A VertexCount far beyond the vertices the triangles name: the per-vertex table ends at
// the highest vertex named, so the run allocates nothing in proportion to VertexCount and
// builds the same strips as with a VertexCount that fits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Lintavor_main.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/largest_request_heap.h"

namespace lintavor {
namespace {

using testing::MakeMesh;
using testing::StripVertices;
using testing::TMeshPtr;

// The 2-by-2 grid with every vertex index v written as v * spread.
std::vector<std::vector<std::int32_t>> Strips(std::int32_t vertex_count, std::int32_t method,
                                              std::size_t* largest_request,
                                              std::int32_t spread = 1) {
  meshgen::TMeshData grid = testing::SmallGrid();
  for (TTriangle& triangle : grid.Triangles) {
    for (int k = 0; k < 3; ++k) triangle[k] *= spread;
  }
  TMeshPtr mesh = MakeMesh(grid);
  mesh->VertexCount = vertex_count;
  TEngine engine;
  engine.SeedRandom(3);
  testing::ResetLargestHeapRequest();
  engine.MakeStrips(mesh.get(), method);
  *largest_request = testing::LargestHeapRequest();
  std::vector<std::vector<std::int32_t>> strips;
  for (std::int32_t i = 0; i < mesh->StripCount; ++i) strips.push_back(StripVertices(*mesh, i));
  for (auto& strip : strips) {
    for (std::int32_t& v : strip) v /= spread;
  }
  return strips;
}

TEST(LargeCounts, AHugeVertexCountWithAFewTrianglesAllocatesForTheTrianglesOnly) {
  for (std::int32_t method = 0; method < kMethodCount; ++method) {
    std::size_t fitting_request = 0;
    std::size_t huge_request = 0;
    const auto fitting = Strips(9, method, &fitting_request);
    const auto huge = Strips(std::numeric_limits<std::int32_t>::max(), method, &huge_request);
    EXPECT_EQ(huge, fitting) << "method " << method;
    EXPECT_EQ(huge_request, fitting_request) << "method " << method;
    EXPECT_LT(huge_request, std::size_t{4096}) << "method " << method;
  }
}

}  // namespace
}  // namespace lintavor

namespace lintavor {
namespace {

// Vertex indices up to 2^31 - 8 named by a handful of triangles: the per-vertex table is
// keyed by the vertices named, not by their indices.
TEST(LargeCounts, AFewTrianglesNamingHugeVertexIndicesAllocateForTheTrianglesOnly) {
  constexpr std::int32_t kSpread = 268435455;  // 8 * kSpread = 2^31 - 8
  for (std::int32_t method = 0; method < kMethodCount; ++method) {
    std::size_t fitting_request = 0;
    std::size_t spread_request = 0;
    const auto fitting = Strips(9, method, &fitting_request);
    const auto spread =
        Strips(std::numeric_limits<std::int32_t>::max(), method, &spread_request, kSpread);
    EXPECT_EQ(spread, fitting) << "method " << method;
    EXPECT_LT(spread_request, std::size_t{4096}) << "method " << method;
  }
}

}  // namespace
}  // namespace lintavor
