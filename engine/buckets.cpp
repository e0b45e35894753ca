// The set-up links nothing: it leaves each bucket's triangles in its tail (listed in
// BucketTails on a renumbered run, the triangles themselves otherwise), read through a
// cursor, so that a triangle's first move writes no neighbours, which on a renumbered mesh
// would lie anywhere.
#include "engine/buckets.h"

#include <algorithm>

#include "engine/engine_core.h"
#include "engine/tables.h"
#include "engine/workers.h"

namespace lintavor {
namespace {

// The fewest triangles a worker of the set-up is given.
constexpr std::int64_t kMinBucketPart = std::int64_t{1} << 15;

// How far ahead a renumbered part's counts are fetched.
constexpr std::int64_t kNodesAhead = 24;

bool InBucket(std::int32_t count) {
  return static_cast<std::uint32_t>(count) < static_cast<std::uint32_t>(kPlacedBucket);
}

// The mark of a node with count b, in bucket b's tail or, from 4 on, in no bucket.
std::int32_t TailMark(std::int32_t b) { return InBucket(b) ? kInTail + b : kNoNode; }

// Marks the nodes of slice s by TailMark.
void MarkNodes(TSlice s, const TNeighbor* links, TBucketNode* nodes) {
  for (auto n = static_cast<std::int32_t>(s.First); n < s.Last; ++n) {
    nodes[n] = TBucketNode{TailMark(links[n].FreeCount), kNoNode};
  }
}

// Marks the nodes of slice s by TailMark, and range[b] becomes the span from the slice's first
// member of bucket b to past its last, empty at s.Last where there is none.
void MarkNodesInOrder(TSlice s, const TNeighbor* links, TBucketNode* nodes, TBucketTail* range) {
  const auto last = static_cast<std::int32_t>(s.Last);
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) range[b] = TBucketTail{last, last};
  for (auto n = static_cast<std::int32_t>(s.First); n < last; ++n) {
    const std::int32_t b = links[n].FreeCount;
    nodes[n] = TBucketNode{TailMark(b), kNoNode};
    if (!InBucket(b)) continue;
    if (range[b].Next == last) range[b].Next = n;
    range[b].End = n + 1;
  }
}

// For a renumbered run: keeps node_of(t), the node of triangle t of slice s, and its bucket
// in scratch[t] (Prev and Next), so that a second pass needs neither Renumber nor Links,
// and counts each bucket's members.
template <class NodeOf>
void SortMembers(TSlice s, const TNeighbor* links, TBucketNode* scratch, std::int32_t* count,
                 const NodeOf& node_of) {
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) count[b] = 0;
  for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
    const std::int32_t node = node_of(t);
    const std::int32_t b = links[node].FreeCount;
    scratch[t] = TBucketNode{node, b};
    if (InBucket(b)) ++count[b];
  }
}

// Writes slice s's members of each bucket b, kept by SortMembers, to tails from next[b] on.
void WriteSorted(TSlice s, const TBucketNode* scratch, std::int32_t* tails, std::int32_t* next) {
  for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
    const TBucketNode sorted = scratch[t];
    if (InBucket(sorted.Next)) tails[next[sorted.Next]++] = sorted.Prev;
  }
}

}  // namespace

void TBuckets::ResetBuckets() {
  for (TBucketNode& head : BucketHeads) head.Next = kNoNode;
  for (TBucketTail& tail : Tails) tail = TBucketTail{0, 0};
}

std::int32_t TBuckets::FindStripStart() {
  for (std::int32_t b = 0; b < kPlacedBucket; ++b) {
    if (BucketHeads[b].Next != kNoNode) return BucketHeads[b].Next;
    // A node leaves its tail for good, and its count changes only with a move, so the
    // entries passed here never come back.
    TBucketTail& tail = Tails[b];
    const std::int32_t mark = kInTail + b;
    const std::int32_t* const order = BucketTails;
    for (; tail.Next < tail.End; ++tail.Next) {
      const std::int32_t node = order != nullptr ? order[tail.Next] : tail.Next;
      if (BucketNodes[node].Prev == mark) return node;
    }
  }
  return -1;
}

void TBuckets::Fill(const TNeighbor* links, const std::int32_t* renumber,
                    std::int32_t triangle_count, TWorkers& workers) {
  SizeTable(BucketNodes, triangle_count);
  if (renumber != nullptr) {
    SizeTable(BucketTails, triangle_count);
  } else {
    Drop(BucketTails);
  }
  ResetBuckets();
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinBucketPart);
  TBucketTail ranges[kMaxParts][kPlacedBucket];
  if (renumber == nullptr) {
    // The tails are the triangles themselves, in order: each bucket's from its first member
    // to past its last, empty where it has none.
    workers.Run(parts, [&](int p) {
      MarkNodesInOrder(Slice(triangle_count, p, parts), links, BucketNodes, ranges[p]);
    });
    for (std::int32_t b = 0; b < kPlacedBucket; ++b) {
      Tails[b] = TBucketTail{triangle_count, 0};
      for (int p = 0; p < parts; ++p) {
        if (ranges[p][b].Next == ranges[p][b].End) continue;
        Tails[b].Next = std::min(Tails[b].Next, ranges[p][b].Next);
        Tails[b].End = ranges[p][b].End;
      }
    }
    return;
  }
  // A renumbered run's tails are laid out in BucketTails bucket by bucket, each part's
  // members in part order, after a count by parts; BucketNodes, indexed by the mesh's
  // triangles, holds each one's node and bucket between the passes, and its nodes are
  // marked last.
  std::int32_t counts[kMaxParts][kPlacedBucket];
  const std::int32_t* number = renumber;
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(triangle_count, p, parts);
    // The counts of a renumbered part lie anywhere; fetched ahead, they overlap.
    SortMembers(s, links, BucketNodes, counts[p], [&](std::int32_t t) {
      if (t + kNodesAhead < s.Last) __builtin_prefetch(&links[number[t + kNodesAhead]]);
      return number[t];
    });
  });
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
    WriteSorted(Slice(triangle_count, p, parts), BucketNodes, BucketTails, counts[p]);
  });
  workers.Run(parts,
              [&](int p) { MarkNodes(Slice(triangle_count, p, parts), links, BucketNodes); });
}

void TBuckets::ReleaseTails() noexcept { Drop(BucketTails); }

void TBuckets::Release() noexcept {
  Drop(BucketNodes);
  Drop(BucketTails);
}

void TEngineCore::FillBuckets() {
  const TWorkersScope scope(CallWorkers, Workers());
  Buckets.Fill(Build.Links, Renumbering.RenumberTable(), Input.TriangleCount, scope.Get());
}

}  // namespace lintavor
