// Free-neighbour buckets: doubly linked lists threaded through one node per triangle, so
// that a triangle changes bucket in constant time and a strip start is found without search.
// Links are 32-bit node indices; a node's Prev may name a bucket's head (BucketHead(b)).
// The set-up links nothing: it lists each bucket's triangles in BucketTails, read through a
// cursor, so that a triangle's first move writes no neighbours, which on a renumbered mesh
// would lie anywhere.
#include "engine/engine_core.h"
#include "engine/tables.h"
#include "engine/workers.h"

namespace lintavor {
namespace {

// The fewest triangles a worker of the set-up is given.
constexpr std::int64_t kMinBucketPart = std::int64_t{1} << 15;

// How far ahead a renumbered part's counts are fetched.
constexpr std::int64_t kNodesAhead = 24;

// The set-up's first pass over the triangles of slice s, in increasing order: triangle t's
// node, node_of(t), asked once per triangle, and its bucket, the FreeCount of its Links
// entry, are kept in scratch[t] (Prev and Next), and each part's members of each bucket
// counted.
template <class NodeOf>
void SortIntoBuckets(TSlice s, const TNeighbor* links, TBucketNode* scratch, std::int32_t* count,
                     const NodeOf& node_of) {
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) count[b] = 0;
  for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
    const std::int32_t node = node_of(t);
    const std::int32_t b = links[node].FreeCount;
    scratch[t] = TBucketNode{node, b};
    if (static_cast<std::uint32_t>(b) < static_cast<std::uint32_t>(kPlacedBucket)) ++count[b];
  }
}

// The second pass: slice s's members of bucket b written from next[b] on, in order.
void WriteTails(TSlice s, const TBucketNode* scratch, std::int32_t* tails, std::int32_t* next) {
  for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
    const TBucketNode sorted = scratch[t];
    const std::int32_t b = sorted.Next;
    if (static_cast<std::uint32_t>(b) < static_cast<std::uint32_t>(kPlacedBucket)) {
      tails[next[b]++] = sorted.Prev;
    }
  }
}

// Marks nodes s.First to s.Last - 1 in their tails, or in no bucket where the count is 4 or
// more.
void MarkNodes(TSlice s, const TNeighbor* links, TBucketNode* nodes) {
  for (auto n = static_cast<std::int32_t>(s.First); n < s.Last; ++n) {
    const auto count = static_cast<std::uint32_t>(links[n].FreeCount);
    nodes[n] = TBucketNode{count < kPlacedBucket ? kInTail : kNoNode, kNoNode};
  }
}

}  // namespace

void TEngineCore::ResetBuckets() {
  for (TBucketNode& head : BucketHeads) head.Next = kNoNode;
  for (TBucketTail& tail : Tails) tail = TBucketTail{0, 0};
}

std::int32_t TEngineCore::FindStripStart() {
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) {
    if (BucketHeads[b].Next != kNoNode) return BucketHeads[b].Next;
    // A node leaves its tail for good, and its count changes only with a move, so the
    // entries passed here never come back.
    TBucketTail& tail = Tails[b];
    for (; tail.Next < tail.End; ++tail.Next) {
      const std::int32_t node = BucketTails[tail.Next];
      if (BucketNodes[node].Prev == kInTail) return node;
    }
  }
  return -1;
}

void TEngineCore::FillBuckets() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  SizeTable(BucketNodes, triangle_count);
  SizeTable(BucketTails, triangle_count);
  ResetBuckets();
  const TWorkersScope scope(CallWorkers, Workers());
  TWorkers& workers = scope.Get();
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinBucketPart);
  // BucketNodes, indexed by the mesh's triangles, holds each one's node and bucket between
  // the passes; the tails are laid out bucket by bucket, each part's members in part order.
  std::int32_t counts[kMaxParts][kPlacedBucket];
  if (Renumber == nullptr) {
    workers.Run(parts, [&](int p) {
      SortIntoBuckets(Slice(triangle_count, p, parts), Links, BucketNodes, counts[p],
                      [](std::int32_t t) { return t; });
    });
  } else {
    const std::int32_t* number = Renumber;
    workers.Run(parts, [&](int p) {
      const TSlice s = Slice(triangle_count, p, parts);
      // The counts of a renumbered part lie anywhere; fetched ahead, they overlap.
      SortIntoBuckets(s, Links, BucketNodes, counts[p], [&](std::int32_t t) {
        if (t + kNodesAhead < s.Last) __builtin_prefetch(&Links[number[t + kNodesAhead]]);
        return number[t];
      });
    });
  }
  std::int32_t start = 0;
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) {
    Tails[b].Next = start;
    for (int p = 0; p < parts; ++p) {
      const std::int32_t count = counts[p][b];
      counts[p][b] = start;
      start += count;
    }
    Tails[b].End = start;
  }
  // counts[p][b] is now where part p's first member of bucket b goes.
  workers.Run(parts, [&](int p) {
    WriteTails(Slice(triangle_count, p, parts), BucketNodes, BucketTails, counts[p]);
  });
  workers.Run(parts,
              [&](int p) { MarkNodes(Slice(triangle_count, p, parts), Links, BucketNodes); });
}

}  // namespace lintavor
