#include "host/stats.h"

#include <algorithm>

#include "host/strip_walk.h"

namespace orvu {

StripStats MeasureStrips(const Mesh& mesh) {
  StripStats s;
  s.triangles = static_cast<std::int64_t>(mesh.triangles.size());
  s.vertices = static_cast<std::int64_t>(mesh.vertices.size());
  s.strips = static_cast<std::int64_t>(mesh.strips.size());
  std::int64_t strip_triangles = 0;
  for (const Strip& strip : mesh.strips) {
    const auto n = static_cast<std::int64_t>(strip.indices.size());
    std::int64_t real = 0;
    ForEachStripTriangle(strip, [&](const TTriangle&, std::size_t) { ++real; });
    s.strip_indices += n;
    s.swap_vertices += std::max<std::int64_t>(n - 2, 0) - real;
    s.longest = std::max(s.longest, real);
    strip_triangles += real;
  }
  if (s.strips > 0) s.mean = static_cast<double>(strip_triangles) / static_cast<double>(s.strips);
  if (s.triangles > 0) {
    s.indices_per_triangle = static_cast<double>(s.strip_indices) / static_cast<double>(s.triangles);
  }
  return s;
}

}  // namespace orvu
