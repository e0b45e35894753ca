// A polygon as triangles: the fan around its first corner, in the polygon's order and with
// its winding (corners 0 k k+1 for each k). The one rule of every reader of polygons.
#pragma once

#include <cstddef>
#include <vector>

#include "meshio/mesh.h"

namespace meshio {

// Appends the fan of a polygon of `corners` corners, corner k being index(k) (called in
// corner order, each once per triangle that uses it); nothing for fewer than three.
template <class Index>
void AppendFan(std::vector<Triangle>& triangles, std::size_t corners, Index index) {
  if (corners < 3) return;
  const std::int32_t first = index(std::size_t{0});
  for (std::size_t k = 1; k + 1 < corners; ++k) {
    triangles.push_back(Triangle{{first, index(k), index(k + 1)}});
  }
}

}  // namespace meshio
