// Whether the strips of a module's output reproduce the input's triangles. Coverage: every
// non-degenerate input triangle in exactly one strip, none repeated, none added (a
// triangle may start at any of its corners). Winding: each strip triangle keeps the
// winding of its input triangle, except where the strip crosses an edge that the input
// itself orients inconsistently (orientation.h): there the strip's winding turns against
// the input's, which is counted, not a fault. Degenerate input triangles cannot appear in
// a strip and are not counted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/mesh.h"

namespace orvu {

struct CheckResult {
  bool ok = false;
  std::string mismatch;            // the first fault found, when !ok
  std::int64_t degenerate = 0;     // input triangles left out of the comparison
  std::int64_t winding_flips = 0;  // strip crossings where the winding turns at such an edge
  std::string first_flip;          // where the first of them is
};

// inconsistent_edges: InconsistentEdges(input).
CheckResult CheckStrips(const Mesh& input, const Mesh& output,
                        const std::vector<std::uint64_t>& inconsistent_edges);

}  // namespace orvu
