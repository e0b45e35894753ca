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
  // Each part links its slice of the triangles into runs, one per bucket, every triangle
  // appended at its run's end; the runs are then joined in slice order, so that every
  // bucket lists its triangles in increasing order. A run's first node points to the
  // bucket's head until the join.
  const TWorkersScope scope(CallWorkers, Workers());
  TWorkers& workers = scope.Get();
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinBucketPart);
  TBucketRun runs[kMaxParts][kBucketCount];
  workers.Run(parts, [&](int p) {
    TBucketRun* run = runs[p];
    for (std::int32_t b = 0; b < kBucketCount; ++b) run[b] = TBucketRun{kNoNode, kNoNode};
    const TSlice s = Slice(triangle_count, p, parts);
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
      const std::int32_t b = Adjacency[t].FreeCount;
      if (static_cast<std::uint32_t>(b) >= static_cast<std::uint32_t>(kBucketCount)) {
        BucketNodes[t] = TBucketNode{kNoNode, kNoNode};
        continue;
      }
      if (run[b].Last == kNoNode) {
        BucketNodes[t] = TBucketNode{BucketHead(b), kNoNode};
        run[b].First = t;
      } else {
        BucketNodes[t] = TBucketNode{run[b].Last, kNoNode};
        BucketNodes[run[b].Last].Next = t;
      }
      run[b].Last = t;
    }
  });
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
