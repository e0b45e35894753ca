// Locality renumbering of the triangles for the strip builder. On a mesh whose triangles
// come in no particular order nearly every step of the builder waits for memory; on tables
// renumbered so that neighbours lie close it runs from cache. The strips are the same: only
// Links, BucketNodes and Corners are renumbered, and the buckets keep the mesh's order.
// A TRenumbering holds the numbering, its working tables and the renumbered corners.
#pragma once

#include <cstdint>

#include "engine/triangle_span.h"

namespace lintavor {

class TWorkers;
struct TNeighbor;

// PoorLocality's defaults. Below kReorderMinTriangles the builder's tables stay in cache in
// any order; within kReorderNearSpan triangles the tables of a neighbour are not far off.
constexpr std::int32_t kReorderMinTriangles = 1 << 17;
constexpr std::int32_t kReorderNearSpan = 1 << 15;

class TRenumbering {
 public:
  TRenumbering() = default;
  ~TRenumbering() { Release(); }
  // The renumbering owns its tables; a copy would release them twice.
  TRenumbering(const TRenumbering&) = delete;
  TRenumbering& operator=(const TRenumbering&) = delete;

  // Whether adjacency, of triangle_count triangles, shows too little locality for the
  // builder: more than half of the slots of an even sample of triangles name a neighbour
  // further than ReorderNearSpan away in index, a missing one counting as near. Always
  // false below ReorderMinTriangles triangles.
  bool PoorLocality(const TNeighbor* adjacency, std::int32_t triangle_count,
                    TWorkers& workers) const;

  // Sizes and fills Renumber for mesh, whose Adjacency is adjacency: NumberByVertices, or
  // NumberBreadthFirst where the triangles so numbered still lie far apart by
  // VertexOrderNearSpan (as PoorLocality judges) or the mesh has more than three vertices
  // per triangle.
  void FillRenumber(TTriangleSpan mesh, const TNeighbor* adjacency, TWorkers& workers);

  // Sizes and fills CornerCopy, entry Renumber[t] the corners of mesh's triangle t.
  void FillCornerCopy(TTriangleSpan mesh, TWorkers& workers);

  // During a renumbered set-up: triangle t's number in Links; otherwise null.
  const std::int32_t* RenumberTable() const { return Renumber; }
  // A renumbered run's corners, in Links' numbering (three per triangle); otherwise null.
  const std::int32_t* CornerCopyTable() const { return CornerCopy; }
  // Null but inside NumberBreadthFirst.
  const std::int32_t* RenumberQueueTable() const { return RenumberQueue; }

  // Release Renumber, once the set-up has renumbered every table, and CornerCopy, at the
  // run's end.
  void ReleaseRenumber() noexcept;
  void ReleaseCornerCopy() noexcept;

  // Releases every table that is allocated.
  void Release() noexcept;

  std::int32_t ReorderMinTriangles = kReorderMinTriangles;
  std::int32_t ReorderNearSpan = kReorderNearSpan;
  std::int32_t VertexOrderNearSpan = kReorderNearSpan;

 private:
  // Fills Renumber with the triangles in increasing order of their lowest vertex index, ties
  // in increasing order: cheap, and close where the vertices are numbered with locality.
  void NumberByVertices(TTriangleSpan mesh, TWorkers& workers);

  // Fills Renumber from adjacency: the triangles numbered in breadth-first order, each
  // component from its lowest-indexed triangle; close in any vertex order.
  void NumberBreadthFirst(const TNeighbor* adjacency, std::int32_t triangle_count,
                          TWorkers& workers);

  std::int32_t* Renumber = nullptr;        // during the set-up: triangle t's number in Links
  std::int32_t* RenumberQueue = nullptr;   // inside NumberBreadthFirst: the triangles by number
  std::int32_t* RenumberCounts = nullptr;  // inside NumberByVertices: counts by vertex bands
  std::uint64_t* RenumberKeys = nullptr;   // inside NumberByVertices: triangles by band
  std::int32_t* CornerCopy = nullptr;      // a renumbered run's corners, in Links' numbering
};

}  // namespace lintavor
