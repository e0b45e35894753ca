// Free-neighbour buckets: doubly linked lists threaded through one node per triangle, so
// that a triangle changes bucket in constant time and a strip start is found without search.
// Links are 32-bit node indices; a node's Prev may name a bucket's head (BucketHead(b)).
#include "engine/engine_core.h"
#include "engine/tables.h"

namespace lintavor {

void TEngineCore::ResetBuckets() {
  for (TBucketNode& head : BucketHeads) head.Next = kNoNode;
}

std::int32_t TEngineCore::FindStripStart() const {
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) {
    if (BucketHeads[b].Next != kNoNode) return BucketHeads[b].Next;
  }
  return -1;
}

void TEngineCore::FillBuckets() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  SizeTable(BucketNodes, triangle_count);
  ResetBuckets();
  // Each triangle is appended at its bucket's end, so that every bucket lists its triangles
  // in increasing order; tails[b] is the last node of bucket b, or its head.
  std::int32_t tails[kBucketCount];
  for (std::int32_t b = 0; b < kBucketCount; ++b) tails[b] = BucketHead(b);
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    const std::int32_t b = Adjacency[t].FreeCount;
    if (static_cast<std::uint32_t>(b) >= static_cast<std::uint32_t>(kBucketCount)) {
      BucketNodes[t] = TBucketNode{kNoNode, kNoNode};
      continue;
    }
    BucketNodes[t] = TBucketNode{tails[b], kNoNode};
    if (tails[b] >= 0) {
      BucketNodes[tails[b]].Next = t;
    } else {
      BucketHeads[b].Next = t;
    }
    tails[b] = t;
  }
}

}  // namespace lintavor
