// Free-neighbour buckets: doubly linked lists threaded through one node per triangle, so
// that a triangle changes bucket in constant time and a strip start is found without search.
// Links are 32-bit node indices; a node's Prev may name a bucket's head (BucketHead(b)).
#include "engine/engine_core.h"
#include "engine/tables.h"
#include "engine/workers.h"

namespace lintavor {
namespace {

// The fewest triangles a worker of the set-up is given.
constexpr std::int64_t kMinBucketPart = std::int64_t{1} << 15;

// The nodes of one bucket that one part linked: its first and its last, or kNoNode.
struct TBucketRun {
  std::int32_t First;
  std::int32_t Last;
};

// How far ahead a renumbered run's nodes and counts are fetched.
constexpr std::int64_t kNodesAhead = 24;

// Links the nodes of the triangles of slice s, in increasing order, into runs, one per
// bucket, every node appended at its run's end; triangle t's node is node_of(t), asked once
// per triangle, and its bucket the FreeCount of its Links entry. A run's first node points
// to the bucket's head until the runs are joined in slice order, so that every bucket lists
// its triangles in increasing order.
template <class NodeOf>
void LinkRuns(TSlice s, const TNeighbor* links, TBucketNode* nodes, TBucketRun* run,
              const NodeOf& node_of) {
  for (std::int32_t b = 0; b < kBucketCount; ++b) run[b] = TBucketRun{kNoNode, kNoNode};
  for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
    const std::int32_t node = node_of(t);
    const std::int32_t b = links[node].FreeCount;
    if (static_cast<std::uint32_t>(b) >= static_cast<std::uint32_t>(kBucketCount)) {
      nodes[node] = TBucketNode{kNoNode, kNoNode};
      continue;
    }
    if (run[b].Last == kNoNode) {
      nodes[node] = TBucketNode{BucketHead(b), kNoNode};
      run[b].First = node;
    } else {
      nodes[node] = TBucketNode{run[b].Last, kNoNode};
      nodes[run[b].Last].Next = node;
    }
    run[b].Last = node;
  }
}

}  // namespace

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
  const TWorkersScope scope(CallWorkers, Workers());
  TWorkers& workers = scope.Get();
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinBucketPart);
  TBucketRun runs[kMaxParts][kBucketCount];
  if (Renumber == nullptr) {
    workers.Run(parts, [&](int p) {
      LinkRuns(Slice(triangle_count, p, parts), Links, BucketNodes, runs[p],
               [](std::int32_t t) { return t; });
    });
  } else {
    const std::int32_t* number = Renumber;
    workers.Run(parts, [&](int p) {
      const TSlice s = Slice(triangle_count, p, parts);
      // The nodes and counts of a renumbered run lie anywhere; fetched ahead, they overlap.
      LinkRuns(s, Links, BucketNodes, runs[p], [&](std::int32_t t) {
        if (t + kNodesAhead < s.Last) {
          const std::int32_t ahead = number[t + kNodesAhead];
          __builtin_prefetch(&Links[ahead]);
          __builtin_prefetch(&BucketNodes[ahead], 1);
        }
        return number[t];
      });
    });
  }
  for (std::int32_t b = 0; b < kBucketCount; ++b) {
    std::int32_t tail = BucketHead(b);
    for (int p = 0; p < parts; ++p) {
      const TBucketRun& run = runs[p][b];
      if (run.First == kNoNode) continue;
      BucketNodes[run.First].Prev = tail;
      if (tail >= 0) {
        BucketNodes[tail].Next = run.First;
      } else {
        BucketHeads[b].Next = run.First;
      }
      tail = run.Last;
    }
  }
}

}  // namespace lintavor
