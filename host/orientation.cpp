#include "host/orientation.h"

#include <algorithm>

#include "host/strip_walk.h"

namespace orvu {

std::vector<std::uint64_t> InconsistentEdges(const Mesh& mesh) {
  // Every directed edge once per triangle that runs along it; a directed edge listed twice
  // makes its undirected edge inconsistent.
  std::vector<std::uint64_t> directed;
  directed.reserve(3 * mesh.triangles.size());
  for (const TTriangle& t : mesh.triangles) {
    if (IsDegenerate(t)) continue;
    for (int k = 0; k < 3; ++k) {
      directed.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(t[k])) << 32 |
                         static_cast<std::uint32_t>(t[(k + 1) % 3]));
    }
  }
  std::sort(directed.begin(), directed.end());
  std::vector<std::uint64_t> edges;
  for (std::size_t i = 1; i < directed.size(); ++i) {
    if (directed[i] != directed[i - 1]) continue;
    const auto u = static_cast<std::int32_t>(directed[i] >> 32);
    const auto v = static_cast<std::int32_t>(directed[i] & 0xFFFFFFFFu);
    edges.push_back(EdgeKey(u, v));
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

}  // namespace orvu
