/*
 * Generates test meshes as plain vertex and triangle lists: regular grids, closed surfaces, a mesh
 * of irregular cases and random triangles. Each generator appends through the small helpers below,
 * which hand out vertex indices in order of insertion, so the order of the calls fixes both
 * numbering and triangle order. Random choices come from a seeded sequence, so equal arguments
 * draw equal numbers. One last function copies a finished mesh into a heap record for code that
 * takes that form.
 */
#include "tests/support/meshgen.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lintavor::meshgen {
namespace {

constexpr double kPi = 3.14159265358979323846;

// splitmix64: a fixed sequence for every seed on every platform, unlike std::shuffle.
class TSequence {
 public:
  explicit TSequence(std::uint64_t seed) : state_(seed) {}
  // The state only steps by a constant, wrapping modulo 2^64; the mixing works on the copy z and
  // never feeds back.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must be positive: zero would divide by zero, and a negative n converts to
  // a huge unsigned divisor.
  std::int32_t Below(std::int32_t n) { return static_cast<std::int32_t>(Next() % n); }

 private:
  std::uint64_t state_;
};

// Returns the new vertex's index, which holds only while VertexCount equals the length of
// Positions; add vertices through here.
std::int32_t AddVertex(TMeshData& mesh, double x, double y, double z) {
  mesh.Positions.push_back(TVertex{x, y, z});
  return mesh.VertexCount++;
}

void AddTriangle(TMeshData& mesh, std::int32_t a, std::int32_t b, std::int32_t c) {
  mesh.Triangles.push_back(TTriangle{{a, b, c}});
}

// Two triangles (a, b, c) and (a, c, d) for the quad a, b, c, d in counter-clockwise order.
void AddQuad(TMeshData& mesh, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  AddTriangle(mesh, a, b, c);
  AddTriangle(mesh, a, c, d);
}

// Rows hold w + 1 vertices, one more than quads: with w = 4, vertex (1, 2) is 2 * 5 + 1 = 11.
std::int32_t GridVertex(std::int32_t w, std::int32_t x, std::int32_t y) { return y * (w + 1) + x; }

void AddGridVertices(TMeshData& mesh, std::int32_t w, std::int32_t h) {
  for (std::int32_t y = 0; y <= h; ++y) {
    for (std::int32_t x = 0; x <= w; ++x) AddVertex(mesh, x, y, 0);
  }
}

void AddGridQuad(TMeshData& mesh, std::int32_t w, std::int32_t x, std::int32_t y) {
  const std::int32_t a = GridVertex(w, x, y);
  const std::int32_t d = GridVertex(w, x, y + 1);
  AddQuad(mesh, a, a + 1, d + 1, d);
}

// Holes are 2 by 2 quads repeating every 5: columns and rows 2, 3, 7, 8 and so on. A 5 by 5 grid
// loses 4 of its 25 quads.
bool InHole(std::int32_t x, std::int32_t y) {
  const auto inside = [](std::int32_t c) { return c % 5 == 2 || c % 5 == 3; };
  return inside(x) && inside(y);
}

}  // namespace

TMeshData Grid(std::int32_t w, std::int32_t h) {
  TMeshData mesh;
  AddGridVertices(mesh, w, h);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) AddGridQuad(mesh, w, x, y);
  }
  return mesh;
}

// Keeps the vertices of the full grid, so the middle vertex of a complete hole, such as (3, 3),
// belongs to no triangle.
TMeshData GridWithHoles(std::int32_t w, std::int32_t h) {
  TMeshData mesh;
  AddGridVertices(mesh, w, h);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      if (!InHole(x, y)) AddGridQuad(mesh, w, x, y);
    }
  }
  return mesh;
}

// A tube of radius 1 around a circle of radius 3, wound to face outward. Both counts must be at
// least 3, or quads repeat vertices or edges gain more than two triangles.
TMeshData Torus(std::int32_t rings, std::int32_t sides) {
  TMeshData mesh;
  for (std::int32_t i = 0; i < rings; ++i) {
    const double u = 2 * kPi * i / rings;
    for (std::int32_t j = 0; j < sides; ++j) {
      const double v = 2 * kPi * j / sides;
      const double r = 3 + std::cos(v);
      AddVertex(mesh, r * std::cos(u), r * std::sin(u), std::sin(v));
    }
  }
  // The remainders close the surface: ring number rings is ring 0 again, so the seam shares
  // vertices instead of doubling them.
  const auto at = [&](std::int32_t i, std::int32_t j) { return (i % rings) * sides + (j % sides); };
  for (std::int32_t i = 0; i < rings; ++i) {
    for (std::int32_t j = 0; j < sides; ++j) {
      AddQuad(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
  return mesh;
}

// Needs at least 2 stacks, since both caps hang on a ring. With 4 stacks and 6 slices there are 1
// + 3 * 6 + 1 = 20 vertices and 6 + 24 + 6 = 36 triangles, all facing outward.
TMeshData Sphere(std::int32_t stacks, std::int32_t slices) {
  TMeshData mesh;
  const std::int32_t north = AddVertex(mesh, 0, 0, 1);
  for (std::int32_t k = 1; k < stacks; ++k) {
    const double theta = kPi * k / stacks;
    for (std::int32_t j = 0; j < slices; ++j) {
      const double phi = 2 * kPi * j / slices;
      AddVertex(mesh, std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                std::cos(theta));
    }
  }
  const std::int32_t south = AddVertex(mesh, 0, 0, -1);
  // k counts from 1, as the poles are no rings; the leading 1 skips the north pole at index 0.
  const auto ring = [&](std::int32_t k, std::int32_t j) {
    return 1 + (k - 1) * slices + j % slices;
  };
  for (std::int32_t j = 0; j < slices; ++j) AddTriangle(mesh, north, ring(1, j), ring(1, j + 1));
  for (std::int32_t k = 1; k + 1 < stacks; ++k) {
    for (std::int32_t j = 0; j < slices; ++j) {
      AddQuad(mesh, ring(k, j), ring(k + 1, j), ring(k + 1, j + 1), ring(k, j + 1));
    }
  }
  for (std::int32_t j = 0; j < slices; ++j) {
    AddTriangle(mesh, ring(stacks - 1, j), south, ring(stacks - 1, j + 1));
  }
  return mesh;
}

// Needs w and h of at least 3: the code below refers to column 3 and to a quad in row 2. New
// triangles go after the grid's, so grid triangle indices stay valid.
TMeshData NonManifoldMix(std::int32_t w, std::int32_t h) {
  TMeshData mesh = Grid(w, h);
  mesh.Oriented = false;
  // A third triangle on the boundary edge 0-1, once in each direction.
  AddTriangle(mesh, 1, 0, AddVertex(mesh, 0.5, -1, 0));
  AddTriangle(mesh, 0, 1, AddVertex(mesh, 0.5, -1, 1));
  // Four triangles on the diagonal a-c of quad (1, 1).
  const std::int32_t a = GridVertex(w, 1, 1);
  const std::int32_t c = GridVertex(w, 2, 2);
  // The quad's own two triangles run along the diagonal once each way, and so do these two.
  AddTriangle(mesh, c, a, AddVertex(mesh, 1.5, 1.5, 1));
  AddTriangle(mesh, a, c, AddVertex(mesh, 1.5, 1.5, -1));
  // Repeated vertices.
  const std::int32_t v = GridVertex(w, 2, 1);
  const std::int32_t u = GridVertex(w, 3, 1);
  AddTriangle(mesh, v, v, u);
  AddTriangle(mesh, u, GridVertex(w, 3, 2), u);
  AddTriangle(mesh, v, v, v);
  // A duplicate and a reversed duplicate of grid triangles.
  const auto quad = [&](std::int32_t x, std::int32_t y) { return 2 * (y * w + x); };
  // Grid stores two triangles a quad, row by row: with w = 4, quad (3, 1) starts at 2 * (4 + 3) =
  // 14.
  const TTriangle copied = mesh.Triangles[quad(w - 1, 1)];
  AddTriangle(mesh, copied[0], copied[1], copied[2]);
  const TTriangle reversed = mesh.Triangles[quad(1, 2) + 1];
  AddTriangle(mesh, reversed[2], reversed[1], reversed[0]);
  // A triangle that touches nothing. Its vertices are added one statement each, in the order
  // the golden strips were recorded with: the order in which a call's arguments are
  // evaluated differs between compilers and targets, and the mesh must not.
  const std::int32_t p = AddVertex(mesh, -2, -2, 0);
  const std::int32_t q = AddVertex(mesh, -2, -1, 0);
  const std::int32_t r = AddVertex(mesh, -1, -2, 0);
  AddTriangle(mesh, p, r, q);
  return mesh;
}

// Triangles may repeat a vertex or one another. vertex_count must be positive unless count is 0.
TMeshData RandomSoup(std::int32_t count, std::int32_t vertex_count, std::uint64_t seed) {
  TMeshData mesh;
  mesh.Oriented = false;
  TSequence sequence(seed);
  // One draw a statement, in the recorded order (see NonManifoldMix).
  for (std::int32_t i = 0; i < vertex_count; ++i) {
    const double y = sequence.Below(1000) / 100.0;
    const double x = sequence.Below(1000) / 100.0;
    AddVertex(mesh, x, y, 0);
  }
  for (std::int32_t t = 0; t < count; ++t) {
    const std::int32_t c = sequence.Below(vertex_count);
    const std::int32_t b = sequence.Below(vertex_count);
    const std::int32_t a = sequence.Below(vertex_count);
    AddTriangle(mesh, a, b, c);
  }
  return mesh;
}

// Changes triangle order and each triangle's starting corner, but neither vertices nor winding.
// Works on its own copy of the mesh.
TMeshData Shuffled(TMeshData mesh, std::uint64_t seed) {
  TSequence sequence(seed);
  std::vector<TTriangle>& triangles = mesh.Triangles;
  // Fisher-Yates from the end: i + 1 lets an element stay in place. Empty and single-triangle
  // lists skip the loop.
  for (std::int32_t i = static_cast<std::int32_t>(triangles.size()) - 1; i > 0; --i) {
    std::swap(triangles[i], triangles[sequence.Below(i + 1)]);
  }
  for (TTriangle& t : triangles) {
    const std::int32_t r = sequence.Below(3);
    // A rotation, not a swap, keeps the winding: r = 1 turns (a, b, c) into (b, c, a).
    t = TTriangle{{t[r], t[(r + 1) % 3], t[(r + 2) % 3]}};
  }
  return mesh;
}

// The caller owns the record and frees it with ReleaseTriStrips. Oriented is not carried over.
TTriStrips* MakeTriStrips(const TMeshData& mesh) {
  TTriStrips* record = CreateTriStrips();
  const auto triangle_count = static_cast<std::int32_t>(mesh.Triangles.size());
  record->VertexCount = mesh.VertexCount;
  record->TriangleCount = triangle_count;
  try {
    SetLength(record->Triangles, triangle_count);
    std::copy(mesh.Triangles.begin(), mesh.Triangles.end(), record->Triangles.get());
    // Sized by VertexCount but filled from all of Positions, so the two must agree or the copy
    // overruns.
    SetLength(record->Vertices, mesh.VertexCount);
    std::copy(mesh.Positions.begin(), mesh.Positions.end(), record->Vertices.get());
  } catch (...) {
    // A failed allocation must not leak the half-filled record, which no caller has seen yet.
    ReleaseTriStrips(record);
    throw;
  }
  return record;
}

}  // namespace lintavor::meshgen
