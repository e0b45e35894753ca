// The triangles of a triangle strip: entries i, i + 1, i + 2 for each position i, the first
// two swapped at odd positions so that every triangle keeps the strip's winding. Triples
// with a repeated vertex (the degenerate triangles that join strips or turn one) are not
// triangles and are skipped. The one rule for every reader of strips: the C library, orvu
// and the mesh files.
#pragma once

#include <cstddef>

namespace lintavor {

// Whether three corners repeat a vertex: such a triple is no triangle.
template <class Index>
constexpr bool IsDegenerate(Index a, Index b, Index c) {
  return a == b || b == c || a == c;
}

// Calls visit(a, b, c, position) for each non-degenerate triangle of the strip
// indices[0] .. indices[count - 1], position being the place of its first entry.
template <class Index, class Visit>
void ForEachStripTriangle(const Index* indices, std::size_t count, Visit visit) {
  for (std::size_t i = 0; i + 2 < count; ++i) {
    const Index a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (IsDegenerate(a, b, c)) continue;
    if (i % 2 == 0) {
      visit(a, b, c, i);
    } else {
      visit(b, a, c, i);
    }
  }
}

}  // namespace lintavor
