// Free-neighbour buckets: doubly linked lists threaded through one node per triangle, so
// that a triangle changes bucket in constant time and a strip start is found without search.
#include "engine/Lintavor_main.h"

namespace lintavor {

void TEngine::ResetBuckets() {
  for (TBucketNode& head : BucketHeads) head.Next = nullptr;
}

void TEngine::MoveToBucket(std::int32_t t, std::int32_t b) {
  // The builder moves every triangle a placement names, the Sentinel and placed triangles
  // included; their counts lie far above 4 and are ignored here.
  if (b < 0 || b >= kBucketCount) return;
  TBucketNode& node = BucketNodes[t];
  if (node.Prev != nullptr) node.Prev->Next = node.Next;
  if (node.Next != nullptr) node.Next->Prev = node.Prev;
  TBucketNode& head = BucketHeads[b];
  node.Next = head.Next;
  node.Prev = &head;
  if (node.Next != nullptr) node.Next->Prev = &node;
  head.Next = &node;
}

std::int32_t TEngine::FindStripStart() const {
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) {
    if (BucketHeads[b].Next != nullptr) return BucketHeads[b].Next->Triangle;
  }
  return -1;
}

void TEngine::FillBuckets() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  SetLength(BucketNodes, triangle_count);
  ResetBuckets();
  // From the highest index down, so that every bucket lists its triangles in increasing order.
  for (std::int32_t t = triangle_count - 1; t >= 0; --t) {
    BucketNodes[t] = TBucketNode{nullptr, nullptr, t};
    MoveToBucket(t, Adjacency[t].FreeCount);
  }
}

}  // namespace lintavor
