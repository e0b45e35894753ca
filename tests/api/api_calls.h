// The C library's calls as the tests make them: index buffers from generated meshes, and
// each output form into buffers of exactly the size its bound gives.
#pragma once

#include <cstdint>
#include <vector>

#include "lintavor/lintavor.h"
#include "tests/support/meshgen.h"

namespace lintavor::testing {

// Flattens the triangles in order, corners unchanged, so that triangle t takes positions 3t to 3t
// + 2.
inline std::vector<unsigned int> Indices(const meshgen::TMeshData& mesh) {
  std::vector<unsigned int> indices;
  indices.reserve(mesh.Triangles.size() * 3);
  for (const TTriangle& t : mesh.Triangles) {
    for (int k = 0; k < 3; ++k) indices.push_back(static_cast<unsigned int>(t[k]));
  }
  return indices;
}

// One call's result code and output.
struct TBuffer {
  int Result = LINTAVOR_OK;
  std::vector<unsigned int> Indices;
  bool operator==(const TBuffer&) const = default;
};

// The buffer starts at the bound and is cut to the reported length, or emptied after a refusal so
// that unwritten elements never pass for output. The default restart index is the greatest
// unsigned int, which no index of an accepted mesh can reach.
inline TBuffer Restart(const std::vector<unsigned int>& indices, std::size_t vertex_count,
                       int method, unsigned int restart = ~0u) {
  TBuffer out;
  out.Indices.resize(lintavor_stripify_bound(indices.size()));
  std::size_t written = 0;
  out.Result = lintavor_stripify(out.Indices.data(), &written, indices.data(), indices.size(),
                                 vertex_count, method, restart);
  out.Indices.resize(out.Result == LINTAVOR_OK ? written : 0);
  return out;
}

// Takes no restart index, because this form joins the strips by repeated indices instead.
inline TBuffer Joined(const std::vector<unsigned int>& indices, std::size_t vertex_count,
                      int method) {
  TBuffer out;
  out.Indices.resize(lintavor_stripify_bound(indices.size()));
  std::size_t written = 0;
  out.Result = lintavor_stripify_joined(out.Indices.data(), &written, indices.data(),
                                        indices.size(), vertex_count, method);
  out.Indices.resize(out.Result == LINTAVOR_OK ? written : 0);
  return out;
}

// The full output: each strip's vertices and the colours, four per strip.
struct TStrips {
  int Result = LINTAVOR_OK;
  std::vector<std::vector<unsigned int>> Strips;
  std::vector<float> Colors;
  bool operator==(const TStrips&) const = default;
};

inline TStrips Strips(const std::vector<unsigned int>& indices, std::size_t vertex_count,
                      int method, unsigned long long seed) {
  std::vector<unsigned int> vertices(lintavor_stripify_bound(indices.size()));
  // One offset more than there can be strips, since strip s runs from offsets[s] up to offsets[s +
  // 1]: strips of 13 and 3 indices give the offsets 0, 13 and 16.
  std::vector<std::size_t> offsets(lintavor_strip_count_bound(indices.size()) + 1);
  std::vector<float> colors(4 * lintavor_strip_count_bound(indices.size()));
  std::size_t count = 0;
  TStrips out;
  out.Result = lintavor_stripify_strips(vertices.data(), offsets.data(), colors.data(), &count,
                                        indices.data(), indices.size(), vertex_count, method, seed);
  // Leaves both lists empty after a refusal, so that two results with the same failure code
  // compare equal.
  if (out.Result != LINTAVOR_OK) return out;
  for (std::size_t s = 0; s < count; ++s) {
    out.Strips.emplace_back(vertices.begin() + static_cast<std::ptrdiff_t>(offsets[s]),
                            vertices.begin() + static_cast<std::ptrdiff_t>(offsets[s + 1]));
  }
  // The buffer was sized for the greatest possible number of strips; only four values for each
  // strip actually made are kept.
  out.Colors.assign(colors.begin(), colors.begin() + static_cast<std::ptrdiff_t>(4 * count));
  return out;
}

}  // namespace lintavor::testing
