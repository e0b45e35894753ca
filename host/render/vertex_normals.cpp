/*
 * Computes smooth vertex normals in two passes. The first adds each triangle's cross product to
 * the sums of its three corners, and the second scales the sums to unit length. Triangle indices
 * are used unchecked, so they must lie within the vertex list.
 */
#include "host/render/vertex_normals.h"

#include <cmath>

namespace orvu {

std::vector<TVertex> ComputeVertexNormals(const Mesh& mesh) {
  std::vector<TVertex> normals(mesh.vertices.size(), TVertex{0, 0, 0});
  for (const TTriangle& t : mesh.triangles) {
    const TVertex& a = mesh.vertices[static_cast<std::size_t>(t[0])];
    const TVertex& b = mesh.vertices[static_cast<std::size_t>(t[1])];
    const TVertex& c = mesh.vertices[static_cast<std::size_t>(t[2])];
    const double ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
    const double vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    // The cross product's length is twice the area: the weighting comes for free.
    const TVertex n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    for (int k = 0; k < 3; ++k) {
      TVertex& sum = normals[static_cast<std::size_t>(t[k])];
      sum.X += n.X, sum.Y += n.Y, sum.Z += n.Z;
    }
  }
  for (TVertex& n : normals) {
    const double length = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
    // A sum can also be zero when opposite faces cancel out. Zero and overflowed sums both take
    // the fallback, which keeps the division from yielding NaN.
    if (length > 0 && std::isfinite(length)) {
      n = TVertex{n.X / length, n.Y / length, n.Z / length};
    } else {
      n = TVertex{0, 0, 1};
    }
  }
  return normals;
}

}  // namespace orvu
