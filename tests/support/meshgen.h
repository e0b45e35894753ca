// Generated test meshes: plain vectors of triangles and positions plus a vertex count, and
// a helper that turns one into a TTriStrips on the shared heap. Every generator is
// deterministic, so tests, benchmarks and golden files see the same meshes everywhere.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/Deklarace.h"

namespace lintavor::meshgen {

struct TMeshData {
  std::vector<TTriangle> Triangles;
  std::vector<TVertex> Positions;  // one per vertex
  std::int32_t VertexCount = 0;
  // Every edge joins at most two triangles, which traverse it in opposite directions, and
  // no triangle repeats a vertex: strips must then keep every triangle's winding.
  bool Oriented = true;
};

// w by h quads, two triangles each: quad (x, y) with corners a = y (w + 1) + x, b = a + 1,
// d = a + w + 1, c = d + 1 gives (a, b, c) then (a, c, d), row by row.
TMeshData Grid(std::int32_t w, std::int32_t h);

// A closed torus of rings by sides quads, consistently oriented.
TMeshData Torus(std::int32_t rings, std::int32_t sides);

// A closed UV sphere: triangle fans at the poles, stacks - 2 rows of quads between them.
TMeshData Sphere(std::int32_t stacks, std::int32_t slices);

// Grid(w, h) without the quads whose x and y both leave remainder 2 or 3 modulo 5: 2 by 2
// holes. Every vertex is kept, so some are used by no triangle.
TMeshData GridWithHoles(std::int32_t w, std::int32_t h);

// Grid(w, h) with pieces the builder does not expect: three triangles on one edge, four on
// another, triangles (v, v, w) and (v, v, v), a duplicate and a reversed duplicate of grid
// triangles, and an isolated triangle. w and h are at least 3.
TMeshData NonManifoldMix(std::int32_t w, std::int32_t h);

// count triangles over vertex_count vertices drawn at random (repeats allowed): a soup of
// degenerate, duplicate and non-manifold triangles.
TMeshData RandomSoup(std::int32_t count, std::int32_t vertex_count, std::uint64_t seed);

// The same mesh with its triangles in a shuffled order and each triangle's corners rotated
// at random (winding kept), from a fixed seed.
TMeshData Shuffled(TMeshData mesh, std::uint64_t seed);

// A new record on the shared heap with VertexCount, TriangleCount, Vertices and Triangles
// of mesh and no strips. Release it with ReleaseTriStrips.
TTriStrips* MakeTriStrips(const TMeshData& mesh);

}  // namespace lintavor::meshgen
