/*
 * Fits a camera to a mesh: the centre comes from the bounding box, the radius from the farthest
 * vertex, and the distance and clip planes from both. An empty mesh keeps the defaults of View.
 */
#include "host/render/view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvu {

View FrameMesh(const Mesh& mesh, double aspect) {
  View v;
  if (mesh.vertices.empty()) return v;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  TVertex lo{kInf, kInf, kInf}, hi{-kInf, -kInf, -kInf};
  for (const TVertex& p : mesh.vertices) {
    lo = TVertex{std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z)};
    hi = TVertex{std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z)};
  }
  v.center = TVertex{(lo.X + hi.X) / 2, (lo.Y + hi.Y) / 2, (lo.Z + hi.Z) / 2};
  double r2 = 0;
  for (const TVertex& p : mesh.vertices) {
    const double dx = p.X - v.center.X, dy = p.Y - v.center.Y, dz = p.Z - v.center.Z;
    r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
  }
  // A mesh whose vertices all coincide has radius 0, which would put the eye on the centre, so 1
  // stands in.
  v.radius = r2 > 0 && std::isfinite(r2) ? std::sqrt(r2) : 1;
  constexpr double kPi = 3.14159265358979323846;
  const double half_y = v.fov_y_degrees * kPi / 360;
  const double half_x = std::atan(std::tan(half_y) * aspect);
  // The narrower half angle decides: at 30 degrees and aspect 1 it is 15, giving a distance of
  // about 4.06 radii, and at aspect 0.5 about 7.9.
  const double half = std::min(half_x, half_y);
  v.distance = v.radius / std::sin(half) * 1.05;
  v.near_plane = std::max(v.distance - v.radius * 1.1, v.distance * 1e-3);
  v.far_plane = v.distance + v.radius * 1.1;
  return v;
}

}  // namespace orvu
