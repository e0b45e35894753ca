// The triangles of a strip of orvu's mesh, by the engine's rule (engine/strip_triangles.h).
#pragma once

#include <cstddef>

#include "engine/strip_triangles.h"
#include "host/mesh.h"

namespace orvu {

inline bool IsDegenerate(const TTriangle& t) { return lintavor::IsDegenerate(t[0], t[1], t[2]); }

// Calls visit(triangle, position) for each non-degenerate triangle of the strip.
template <class Visit>
void ForEachStripTriangle(const Strip& strip, Visit visit) {
  lintavor::ForEachStripTriangle(
      strip.indices.data(), strip.indices.size(),
      [&](std::int32_t a, std::int32_t b, std::int32_t c, std::size_t i) {
        visit(TTriangle{{a, b, c}}, i);
      });
}

}  // namespace orvu
