// Triangle adjacency: per-vertex incidence lists, the Adjacency table built from them, the
// builder's working copy Links, and the two queries on triangles.
#include "engine/Lintavor_main.h"

namespace lintavor {
namespace {

constexpr std::int32_t kInitialItems = 6;

}  // namespace

void TEngine::AddIncidence(std::int32_t v, std::int32_t j) {
  TIncidenceItem& item = Incidence[v];
  const std::int32_t count = ++item.ItemCount;
  // Grow by three entries at a time, once the first six are used.
  if (count > kInitialItems && count % 3 == 1) SetLength(item.Items, count + 2);
  item.Items[count - 1] = j;
}

void TEngine::FillIncidence() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  const std::int32_t vertex_count = CurrentMesh->VertexCount;
  SetLength(Incidence, vertex_count);
  for (std::int32_t v = 0; v < vertex_count; ++v) {
    Incidence[v].ItemCount = 0;
    SetLength(Incidence[v].Items, kInitialItems);
  }
  for (std::int32_t j = 0; j < triangle_count; ++j) {
    const TTriangle& tri = Triangle(j);
    for (int k = 0; k < 3; ++k) AddIncidence(tri[k], j);
  }
}

void TEngine::BuildAdjacency() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  SetLength(Adjacency, triangle_count);
  FillIncidence();
  // Each slot is searched by itself, so the relation can be one-sided on a non-manifold edge.
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    const TTriangle& tri = Triangle(t);
    TNeighbor& entry = Adjacency[t];
    entry.FreeCount = 0;
    for (int l = 0; l < 3; ++l) {
      const std::int32_t n = FindSharedEdge(t, tri[l], tri[(l + 1) % 3]);
      entry.Neighbors[l] = n;
      if (n >= 0) ++entry.FreeCount;
    }
  }
  Drop(Incidence);
}

std::int32_t TEngine::FindSharedEdge(std::int32_t t, std::int32_t a, std::int32_t b) const {
  const TIncidenceItem& at_a = Incidence[a];
  const TIncidenceItem& at_b = Incidence[b];
  for (std::int32_t p = 0; p < at_a.ItemCount; ++p) {
    const std::int32_t x = at_a.Items[p];
    if (x == t) continue;
    for (std::int32_t q = 0; q < at_b.ItemCount; ++q) {
      if (at_b.Items[q] == x) return x;
    }
  }
  return -1;
}

void TEngine::InitLinks() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  SetLength(Links, static_cast<std::int64_t>(triangle_count) + 1);
  Sentinel = triangle_count;
  Links[Sentinel] = TNeighbor{{Sentinel, Sentinel, Sentinel}, UsedMark};
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    const TNeighbor& adjacent = Adjacency[t];
    TNeighbor& link = Links[t];
    link.FreeCount = adjacent.FreeCount;
    for (int k = 0; k < 3; ++k) {
      link.Neighbors[k] = adjacent.Neighbors[k] > -1 ? adjacent.Neighbors[k] : Sentinel;
    }
  }
}

bool TEngine::SameTriangle(std::int32_t t, std::int32_t x, std::int32_t y, std::int32_t z) const {
  const TTriangle& tri = Triangle(t);
  int matches = 0;
  for (int k = 0; k < 3; ++k) {
    const std::int32_t v = tri[k];
    if (v == x || v == y || v == z) ++matches;
  }
  return matches == 3;
}

bool TEngine::FormsTriangle(std::int32_t t, std::int32_t x, std::int32_t y, std::int32_t z) const {
  // SameTriangle alone would accept (v, v, w) for v, w and any third vertex: a strip would
  // then show a triangle the mesh does not hold.
  const TTriangle& tri = Triangle(t);
  const auto names = [&](std::int32_t v) { return tri[0] == v || tri[1] == v || tri[2] == v; };
  return SameTriangle(t, x, y, z) && names(x) && names(y) && names(z);
}

std::int32_t TEngine::OppositeVertex(std::int32_t t, std::int32_t k, std::int32_t a,
                                     std::int32_t b) const {
  const std::int32_t n = Adjacency[t].Neighbors[k];
  if (n < 0) return -1;
  const TTriangle& across = Triangle(n);
  for (int j = 0; j < 3; ++j) {
    if (across[j] != a && across[j] != b) return across[j];
  }
  return -1;
}

}  // namespace lintavor
