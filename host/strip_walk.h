// The triangles of a strip: entries i, i + 1, i + 2 for each position i, with the first two
// swapped at odd positions so that every triangle keeps the strip's winding. Triples with a
// repeated vertex (the swap vertices' degenerate triangles) are not triangles and skipped.
#pragma once

#include <cstddef>

#include "host/mesh.h"

namespace orvu {

inline bool IsDegenerate(const TTriangle& t) {
  return t[0] == t[1] || t[1] == t[2] || t[0] == t[2];
}

// Calls visit(triangle, position) for each non-degenerate triangle of the strip.
template <class Visit>
void ForEachStripTriangle(const Strip& strip, Visit visit) {
  const std::vector<std::int32_t>& v = strip.indices;
  for (std::size_t i = 0; i + 2 < v.size(); ++i) {
    const TTriangle t =
        i % 2 == 0 ? TTriangle{{v[i], v[i + 1], v[i + 2]}} : TTriangle{{v[i + 1], v[i], v[i + 2]}};
    if (!IsDegenerate(t)) visit(t, i);
  }
}

}  // namespace orvu
