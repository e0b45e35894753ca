// The strip builder's working set: the working copy of the adjacency it places triangles
// in, the corners it reads, what remains to place, the run's method and the strip colours'
// generator. Filled by the builder's set-up and InitLinks, released at the run's end.
#pragma once

#include <cstdint>

#include "engine/adjacency.h"
#include "engine/random.h"

namespace lintavor {

struct TBuildState {
  ANeighbor Links = nullptr;        // TriangleCount + 1 entries, the builder's working copy
  std::int32_t Sentinel = 0;        // index of Links' last entry: TriangleCount
  std::int32_t RemainingCount = 0;  // triangles not yet placed
  std::int32_t Method = 0;          // the run's method, 0 to 4
  TRandom Random;                   // the strip colours' generator
  // The corners that the builder reads, in Links' numbering, three per triangle: the run's
  // Input, or the renumbering's CornerCopy on a renumbered run. Set by BuildAdjacency and
  // the set-up.
  const std::int32_t* Corners = nullptr;
};

}  // namespace lintavor
