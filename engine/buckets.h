// Free-neighbour buckets: the unplaced triangles by their count of free neighbours, 0 to 3,
// and the placed ones, as doubly linked lists threaded through one node per triangle, so
// that a triangle changes bucket in constant time and a strip start is found without search.
// One TBuckets holds the nodes of its runs and keeps them from one run to the next.
#pragma once

#include <cstdint>

namespace lintavor {

class TWorkers;
struct TNeighbor;

// One triangle's place in a bucket; node t stands for triangle t. Prev is the index of the
// previous node or the bucket's head (BucketHead(b)), Next the index of the next node, either
// kNoNode while there is none (Prev while the node is in no bucket). A head uses Next only.
// Buckets 0 to 3 are lists in that order, each followed by its tail: the triangles that the
// set-up put there and that have not moved since, whose nodes hold Prev kInTail + b and Next
// kNoNode, so that their first move has no neighbours to unlink. Nothing reads the order of
// bucket 4, so its nodes are not linked: a placed node's Prev is BucketHead(4) and its Next
// kNoNode, and the head of bucket 4 stays empty.
struct TBucketNode {
  std::int32_t Prev;
  std::int32_t Next;
};
static_assert(sizeof(TBucketNode) == 8);
using AMyList = TBucketNode*;

constexpr std::int32_t kNoNode = INT32_MIN;
// The Prev of a node in the tail of bucket 0; kInTail + b for bucket b, all below every
// head's reference.
constexpr std::int32_t kInTail = INT32_MIN + 1;
// The reference to the head of bucket b, below every node index; applied to a head's
// reference it gives the bucket back.
constexpr std::int32_t BucketHead(std::int32_t b) { return -1 - b; }

// Buckets 0 to 3 hold unplaced triangles by FreeCount, bucket 4 the placed ones.
constexpr std::int32_t kBucketCount = 5;
constexpr std::int32_t kPlacedBucket = 4;

// Bucket b's tail (0 to 3): of the nodes Next to End - 1 of BucketTails, or of the triangles
// themselves where BucketTails is null (a run in the mesh's order), those still in the tail
// of b, in the mesh's triangle order. None before Next is.
struct TBucketTail {
  std::int32_t Next;
  std::int32_t End;
};

class TBuckets {
 public:
  TBuckets() = default;
  ~TBuckets() { Release(); }
  // The buckets own their tables; a copy would release them twice.
  TBuckets(const TBuckets&) = delete;
  TBuckets& operator=(const TBuckets&) = delete;

  // Sizes BucketNodes to triangle_count and puts every triangle in the tail of the bucket of
  // its FreeCount in links, each tail in increasing order of the mesh's triangle indices,
  // every list empty, on workers. When renumber is set (node renumber[t] for triangle t) the
  // tails are listed in BucketTails, sized to triangle_count; otherwise BucketTails is
  // released.
  void Fill(const TNeighbor* links, const std::int32_t* renumber, std::int32_t triangle_count,
            TWorkers& workers);

  // Empties the five buckets and their tails; the nodes are not touched.
  void ResetBuckets();

  // Takes node t out of its bucket or tail, if any, and puts it first in bucket b; a b
  // outside 0 to 4 leaves everything as it was.
  void MoveToBucket(std::int32_t t, std::int32_t b);

  // MoveToBucket's two steps. UnlinkNode takes node t out of its list, if any, leaving the
  // node itself as it was; LinkFirst writes node t first in bucket b, 0 to 3.
  void UnlinkNode(std::int32_t t);
  void LinkFirst(std::int32_t t, std::int32_t b);

  // The first triangle of the lowest-numbered non-empty bucket among 0 to 3, or -1: its
  // list's first, else its tail's first, past which the tail's Next moves on.
  std::int32_t FindStripStart();

  // Releases BucketTails, which only the run that filled it reads.
  void ReleaseTails() noexcept;

  // Releases BucketNodes and BucketTails, those that are allocated.
  void Release() noexcept;

  // The state, as the builder's prefetches and the tests read it: the nodes (null before a
  // set-up), bucket b's head, bucket b's tail (0 to 3) and a renumbered run's tail list
  // (null otherwise).
  const TBucketNode* Nodes() const { return BucketNodes; }
  TBucketNode Head(std::int32_t b) const { return BucketHeads[b]; }
  TBucketTail Tail(std::int32_t b) const { return Tails[b]; }
  const std::int32_t* TailList() const { return BucketTails; }

 private:
  AMyList BucketNodes = nullptr;  // node t stands for triangle t
  TBucketNode BucketHeads[kBucketCount] = {};
  // A renumbered run's tails of buckets 0 to 3, TriangleCount nodes; otherwise null.
  std::int32_t* BucketTails = nullptr;
  TBucketTail Tails[kPlacedBucket] = {};
};

// The bucket move, asked for every strip vertex, is defined here so that the builder
// inlines it.

inline void TBuckets::UnlinkNode(std::int32_t t) {
  TBucketNode* const nodes = BucketNodes;
  const TBucketNode node = nodes[t];
  // A node of bucket 4 unlinks like a first node: its head's Next stays kNoNode. A node in
  // no bucket or in a tail has nothing to unlink.
  if (node.Prev >= 0) {
    nodes[node.Prev].Next = node.Next;
  } else if (node.Prev >= BucketHead(kPlacedBucket)) {
    BucketHeads[BucketHead(node.Prev)].Next = node.Next;
  }
  if (node.Next != kNoNode) nodes[node.Next].Prev = node.Prev;
}

inline void TBuckets::LinkFirst(std::int32_t t, std::int32_t b) {
  TBucketNode* const nodes = BucketNodes;
  TBucketNode& head = BucketHeads[b];
  const std::int32_t next = head.Next;
  nodes[t] = TBucketNode{BucketHead(b), next};
  if (next != kNoNode) nodes[next].Prev = t;
  head.Next = t;
}

inline void TBuckets::MoveToBucket(std::int32_t t, std::int32_t b) {
  // The builder moves every triangle a placement names, the Sentinel and placed triangles
  // included; their counts lie far above 4 and are ignored here.
  if (static_cast<std::uint32_t>(b) > static_cast<std::uint32_t>(kPlacedBucket)) return;
  UnlinkNode(t);
  if (b == kPlacedBucket) {
    BucketNodes[t] = TBucketNode{BucketHead(kPlacedBucket), kNoNode};
    return;
  }
  LinkFirst(t, b);
}

}  // namespace lintavor
