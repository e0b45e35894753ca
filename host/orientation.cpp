#include "host/orientation.h"

#include <algorithm>

#include "host/strip_walk.h"

namespace orvu {
namespace {

// Whether the triangle's corners are vertices of a mesh of vertex_count vertices.
bool InRange(const TTriangle& t, std::size_t vertex_count) {
  for (int k = 0; k < 3; ++k) {
    if (t[k] < 0 || static_cast<std::size_t>(t[k]) >= vertex_count) return false;
  }
  return true;
}

}  // namespace

std::vector<std::uint64_t> InconsistentEdges(const Mesh& mesh) {
  // The directed edges listed by their first vertex with a counting pass, so that a
  // directed edge that two triangles share shows up twice in one short list.
  const std::size_t vertex_count = mesh.vertices.size();
  const auto counted = [&](const TTriangle& t) {
    return !IsDegenerate(t) && InRange(t, vertex_count);
  };
  std::vector<std::uint32_t> start(vertex_count + 1, 0);
  for (const TTriangle& t : mesh.triangles) {
    if (!counted(t)) continue;
    for (int k = 0; k < 3; ++k) ++start[static_cast<std::size_t>(t[k]) + 1];
  }
  for (std::size_t v = 0; v < vertex_count; ++v) start[v + 1] += start[v];
  std::vector<std::int32_t> ends(start[vertex_count]);
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (const TTriangle& t : mesh.triangles) {
    if (!counted(t)) continue;
    for (int k = 0; k < 3; ++k) ends[fill[static_cast<std::size_t>(t[k])]++] = t[(k + 1) % 3];
  }
  std::vector<std::uint64_t> edges;
  for (std::size_t u = 0; u < vertex_count; ++u) {
    const auto first = ends.begin() + start[u];
    const auto last = ends.begin() + start[u + 1];
    std::sort(first, last);
    for (auto it = first; it + 1 < last; ++it) {
      if (it[0] == it[1]) edges.push_back(EdgeKey(static_cast<std::int32_t>(u), it[0]));
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  return edges;
}

}  // namespace orvu
