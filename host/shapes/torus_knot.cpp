/*
 * Builds the knot ring by ring: KnotPoint gives the centre line, a local frame places the vertices
 * of each ring around it, and triangles join each ring to the next. The normals come last because
 * they are summed from the finished triangles.
 */
#include "host/shapes/torus_knot.h"

#include <cmath>

#include "host/render/vertex_normals.h"

namespace orvu {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Over t from 0 to 2 pi the point circles the z axis twice while r swings between 1 and 3 three
// times.
TVertex KnotPoint(double t) {
  const double r = 2 + std::cos(3 * t);
  return {r * std::cos(2 * t), r * std::sin(2 * t), -std::sin(3 * t)};
}

TVertex Sub(const TVertex& a, const TVertex& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
TVertex Cross(const TVertex& a, const TVertex& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
// Needs a vector of non-zero length.
TVertex Unit(const TVertex& a) {
  const double n = std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z);
  return {a.X / n, a.Y / n, a.Z / n};
}

}  // namespace

Mesh MakeTorusKnot(int segments, int sides) {
  Mesh mesh;
  mesh.vertices.reserve(static_cast<std::size_t>(segments) * static_cast<std::size_t>(sides));
  const double step = 2 * kPi / segments;
  for (int i = 0; i < segments; ++i) {
    const double t = i * step;
    const TVertex c = KnotPoint(t);
    const TVertex tangent = Unit(Sub(KnotPoint(t + step / 8), KnotPoint(t - step / 8)));
    // The frame follows the knot's turn towards the torus' core, which never vanishes.
    const TVertex binormal = Unit(Cross(tangent, Sub(c, TVertex{0, 0, 0})));
    // Already of unit length, as binormal and tangent are perpendicular units; it points away from
    // the origin.
    const TVertex normal = Cross(binormal, tangent);
    for (int j = 0; j < sides; ++j) {
      const double a = 2 * kPi * j / sides;
      // The radius stays between 0.396 and 0.504. Whole numbers of waves in t and a make the bumps
      // meet at the seams.
      const double radius = 0.45 * (1 + 0.12 * std::sin(12 * t) * std::cos(4 * a));
      const double u = radius * std::cos(a), w = radius * std::sin(a);
      mesh.vertices.push_back({c.X + u * normal.X + w * binormal.X,
                               c.Y + u * normal.Y + w * binormal.Y,
                               c.Z + u * normal.Z + w * binormal.Z});
    }
  }
  mesh.triangles.reserve(2 * mesh.vertices.size());
  for (int i = 0; i < segments; ++i) {
    for (int j = 0; j < sides; ++j) {
      // The remainders close the tube both ways. With 3 segments and 4 sides, i = 2 and j = 3 give
      // a = 11, b = 8, c = 3 and d = 0.
      const int a = i * sides + j, b = i * sides + (j + 1) % sides;
      const int c = (i + 1) % segments * sides + j,
                d = (i + 1) % segments * sides + (j + 1) % sides;
      // The two triangles run along their shared edge b-c in opposite directions, which keeps the
      // winding consistent.
      mesh.triangles.push_back(TTriangle{{a, c, b}});
      mesh.triangles.push_back(TTriangle{{b, c, d}});
    }
  }
  mesh.normals = ComputeVertexNormals(mesh);
  return mesh;
}

}  // namespace orvu
