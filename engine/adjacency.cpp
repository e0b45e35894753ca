// Triangle adjacency: per-vertex incidence lists, the Adjacency table built from them, the
// builder's working copy Links, and the vertex off a slot's edge.
#include <algorithm>

#include "engine/Lintavor_main.h"
#include "engine/tables.h"

namespace lintavor {
namespace {

// How far ahead of the triangle being searched its vertices' lists are fetched: on a mesh
// in no particular order every list is a cache miss, and these overlap.
constexpr std::int32_t kStartAhead = 16;
constexpr std::int32_t kItemsAhead = 8;

// One past the highest vertex index that the triangles name; 0 without triangles.
std::int32_t VertexSpan(const TTriangle* triangles, std::int32_t triangle_count) {
  std::int32_t highest = -1;
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    highest = std::max({highest, triangles[t][0], triangles[t][1], triangles[t][2]});
  }
  return highest + 1;
}

// Makes named the distinct vertex indices of the triangles, in increasing order.
void ListNamedVertices(std::int32_t*& named, const TTriangle* triangles,
                       std::int32_t triangle_count) {
  SizeTable(named, 3 * static_cast<std::int64_t>(triangle_count));
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    for (int k = 0; k < 3; ++k) named[3 * t + k] = triangles[t][k];
  }
  std::int32_t* const end = named + 3 * static_cast<std::int64_t>(triangle_count);
  std::sort(named, end);
  SetLength(named, std::unique(named, end) - named);
}

}  // namespace

std::int32_t TEngine::IncidenceKey(std::int32_t v) const {
  const std::int32_t* named = Incidence.Named;
  if (named == nullptr) return v;
  return static_cast<std::int32_t>(std::lower_bound(named, named + Length(named), v) - named);
}

void TEngine::FillIncidence() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  const TTriangle* triangles = CurrentMesh->Triangles;
  const std::int32_t span = VertexSpan(triangles, triangle_count);
  const std::int64_t corners = 3 * static_cast<std::int64_t>(triangle_count);
  Drop(Incidence.Named);
  if (span > corners) ListNamedVertices(Incidence.Named, triangles, triangle_count);
  const std::int32_t keys = Incidence.Named != nullptr ? Length(Incidence.Named) : span;
  SizeTable(Incidence.Start, keys == 0 ? 0 : static_cast<std::int64_t>(keys) + 1);
  SizeTable(Incidence.Items, corners);
  if (keys == 0) return;
  // Counting pass: Start[key + 1] counts the key's entries, then becomes its list's offset.
  std::int32_t* start = Incidence.Start;
  std::fill(start, start + keys + 1, 0);
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    for (int k = 0; k < 3; ++k) ++start[IncidenceKey(triangles[t][k]) + 1];
  }
  std::int32_t offset = 0;
  for (std::int32_t key = 0; key < keys; ++key) {
    const std::int32_t count = start[key + 1];
    start[key + 1] = offset;
    offset += count;
  }
  // Filling in triangle order keeps every list sorted; each Start[key + 1] ends at the end
  // of its list, which is where the next key's begins.
  std::int32_t* items = Incidence.Items;
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    for (int k = 0; k < 3; ++k) items[start[IncidenceKey(triangles[t][k]) + 1]++] = t;
  }
}

void TEngine::BuildAdjacency() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  const TTriangle* triangles = CurrentMesh->Triangles;
  SizeTable(Adjacency, triangle_count);
  FillIncidence();
  const std::int32_t* start = Incidence.Start;
  const std::int32_t* items = Incidence.Items;
  // Each slot is searched by itself, so the relation can be one-sided on a non-manifold edge.
  const bool direct = Incidence.Named == nullptr;
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    if (direct && t + kStartAhead < triangle_count) {
      for (int k = 0; k < 3; ++k) __builtin_prefetch(start + triangles[t + kStartAhead][k]);
    }
    if (direct && t + kItemsAhead < triangle_count) {
      for (int k = 0; k < 3; ++k) __builtin_prefetch(items + start[triangles[t + kItemsAhead][k]]);
    }
    const TTriangle& tri = triangles[t];
    TNeighbor& entry = Adjacency[t];
    entry.FreeCount = 0;
    for (int l = 0; l < 3; ++l) {
      const std::int32_t n = FindSharedEdge(t, tri[l], tri[(l + 1) % 3]);
      entry.Neighbors[l] = n;
      entry.FreeCount += n >= 0;
    }
  }
  Drop(Incidence.Items);
  Drop(Incidence.Start);
  Drop(Incidence.Named);
}

std::int32_t TEngine::FindSharedEdge(std::int32_t t, std::int32_t a, std::int32_t b) const {
  const std::int32_t* start = Incidence.Start;
  const std::int32_t ka = IncidenceKey(a);
  const std::int32_t kb = IncidenceKey(b);
  const std::int32_t* p = Incidence.Items + start[ka];
  const std::int32_t* const p_end = Incidence.Items + start[ka + 1];
  const std::int32_t* q = Incidence.Items + start[kb];
  const std::int32_t* const q_end = Incidence.Items + start[kb + 1];
  // Both lists are sorted: the first common entry other than t is the lowest one.
  while (p < p_end && q < q_end) {
    const std::int32_t x = *p;
    const std::int32_t y = *q;
    if (x == y && x != t) return x;
    p += x <= y;
    q += y <= x;
  }
  return -1;
}

void TEngine::InitLinks() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  SizeTable(Links, static_cast<std::int64_t>(triangle_count) + 1);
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

std::int32_t TEngine::OppositeVertex(std::int32_t t, std::int32_t k, std::int32_t a,
                                     std::int32_t b) const {
  const std::int32_t n = Adjacency[t].Neighbors[k];
  return n < 0 ? -1 : OffEdgeVertex(n, a, b);
}

}  // namespace lintavor
