// Helpers shared by the engine tests: meshes that release themselves, and readers for the
// engine's strips and buckets.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine_core.h"
#include "mesh/Deklarace.h"
#include "tests/support/meshgen.h"

namespace lintavor::testing {

struct TMeshRelease {
  void operator()(TTriStrips* mesh) const { ReleaseTriStrips(mesh); }
};
using TMeshPtr = std::unique_ptr<TTriStrips, TMeshRelease>;

inline TMeshPtr MakeMesh(const meshgen::TMeshData& data) {
  return TMeshPtr(meshgen::MakeTriStrips(data));
}

// A mesh of the given triangles over vertex_count vertices.
inline TMeshPtr MakeMesh(std::int32_t vertex_count, const std::vector<TTriangle>& triangles) {
  meshgen::TMeshData data;
  data.VertexCount = vertex_count;
  data.Positions.resize(static_cast<std::size_t>(vertex_count));
  data.Triangles = triangles;
  return MakeMesh(data);
}

// The first Count entries of strip i.
inline std::vector<std::int32_t> StripVertices(const TTriStrips& mesh, std::int32_t i) {
  const TStrip& strip = mesh.Strips.get()[i];
  const std::int32_t* vertices = strip.Vertices;
  return std::vector<std::int32_t>(vertices, vertices + strip.Count.get());
}

// The triangles of bucket b, first to last: its list, then the entries of its tail still
// there; those of bucket 4, whose order nothing reads, in increasing order.
inline std::vector<std::int32_t> BucketContents(const TBuckets& buckets, std::int32_t b) {
  std::vector<std::int32_t> triangles;
  const TBucketNode* nodes = buckets.Nodes();
  if (b == kPlacedBucket) {
    for (std::int32_t t = 0; t < Length(nodes); ++t) {
      if (nodes[t].Prev == BucketHead(kPlacedBucket)) triangles.push_back(t);
    }
    return triangles;
  }
  for (std::int32_t t = buckets.Head(b).Next; t != kNoNode; t = nodes[t].Next) {
    triangles.push_back(t);
  }
  const TBucketTail tail = buckets.Tail(b);
  const std::int32_t* list = buckets.TailList();
  for (std::int32_t i = tail.Next; i < tail.End; ++i) {
    const std::int32_t t = list != nullptr ? list[i] : i;
    if (nodes[t].Prev == kInTail + b) triangles.push_back(t);
  }
  return triangles;
}

// The 2-by-2 grid of the worked examples: vertices 0 to 8 in rows of three, triangles
// T0 = (0, 1, 4), T1 = (0, 4, 3), T2 = (1, 2, 5), T3 = (1, 5, 4), T4 = (3, 4, 7),
// T5 = (3, 7, 6), T6 = (4, 5, 8), T7 = (4, 8, 7).
inline meshgen::TMeshData SmallGrid() { return meshgen::Grid(2, 2); }

}  // namespace lintavor::testing
