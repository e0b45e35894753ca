// Free-neighbour buckets: doubly linked lists threaded through one node per triangle, so
// that a triangle changes bucket in constant time and a strip start is found without search.
// Links are 32-bit node indices; a node's Prev may name a bucket's head (BucketHead(b)).
#include "engine/Lintavor_main.h"
#include "engine/tables.h"

namespace lintavor {

void TEngine::ResetBuckets() {
  for (TBucketNode& head : BucketHeads) head.Next = kNoNode;
}

std::int32_t TEngine::FindStripStart() const {
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) {
    if (BucketHeads[b].Next != kNoNode) return BucketHeads[b].Next;
  }
  return -1;
}

void TEngine::FillBuckets() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  SizeTable(BucketNodes, triangle_count);
  ResetBuckets();
  // From the highest index down, so that every bucket lists its triangles in increasing order.
  for (std::int32_t t = triangle_count - 1; t >= 0; --t) {
    BucketNodes[t] = TBucketNode{kNoNode, kNoNode};
    MoveToBucket(t, Adjacency[t].FreeCount);
  }
}

}  // namespace lintavor
