// How consistently a mesh is oriented: an edge is oriented inconsistently when two of its
// triangles run along it in the same direction (neighbours that disagree on their front,
// or the same triangle twice). A strip keeps the winding of its triangles only across
// consistently oriented edges.
#pragma once

#include <cstdint>
#include <vector>

#include "host/mesh.h"

namespace orvu {

// The inconsistently oriented edges of the mesh's non-degenerate triangles, each as
// EdgeKey(u, v), sorted and without repeats.
std::vector<std::uint64_t> InconsistentEdges(const Mesh& mesh);

// The key of the undirected edge between u and v.
inline std::uint64_t EdgeKey(std::int32_t u, std::int32_t v) {
  const auto lo = static_cast<std::uint32_t>(u < v ? u : v);
  const auto hi = static_cast<std::uint32_t>(u < v ? v : u);
  return static_cast<std::uint64_t>(lo) << 32 | hi;
}

}  // namespace orvu
