// The triangles a run reads, as a plain span of 32-bit vertex indices: a program's index
// buffer as it is, or the module's record of triangles, without a copy of either.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mesh/Deklarace.h"

namespace lintavor {

// One triangle's three corners, read where they lie.
class TCorners {
 public:
  explicit TCorners(const std::int32_t* corners) : corners_(corners) {}
  std::int32_t operator[](int k) const { return corners_[k]; }

 private:
  const std::int32_t* corners_;
};

// TriangleCount triangles, triangle t's corners at Corners[3t], Corners[3t + 1] and
// Corners[3t + 2], each a vertex index below VertexCount.
struct TTriangleSpan {
  const std::int32_t* Corners = nullptr;
  std::int32_t TriangleCount = 0;
  std::int32_t VertexCount = 0;

  TCorners operator[](std::int32_t t) const { return TCorners(At(t)); }
  // Where triangle t's corners begin, for the prefetches.
  const std::int32_t* At(std::int32_t t) const { return Corners + 3 * std::ptrdiff_t{t}; }
};

// The record's first triangle_count triangles as a span: TTriangle is three indices without
// padding, so the array is 3 * triangle_count indices in a row.
inline TTriangleSpan SpanOf(const TTriangle* triangles, std::int32_t triangle_count,
                            std::int32_t vertex_count) {
  static_assert(sizeof(TTriangle) == 3 * sizeof(std::int32_t));
  return TTriangleSpan{triangles == nullptr ? nullptr : triangles->V, triangle_count, vertex_count};
}

}  // namespace lintavor
