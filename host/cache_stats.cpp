/*
 * Replays triangle orders through simulated FIFO caches and collects how well each one reuses
 * vertices. The input's triangles and the strips are streamed one triangle at a time into a
 * FifoCache, so neither needs an index list. Only the optimised order is built as a list, which
 * meshoptimizer both reorders and measures.
 */
#include "host/cache_stats.h"

#include <meshoptimizer.h>

#include <vector>

#include "host/fifo_cache.h"
#include "host/strip_walk.h"

namespace orvu {
namespace {

using IndexList = std::vector<unsigned int>;

void Append(IndexList& list, const TTriangle& t) {
  for (int k = 0; k < 3; ++k) list.push_back(static_cast<unsigned int>(t[k]));
}

// An empty list keeps its ratios at zero and never reaches meshoptimizer. The zeros passed after
// the cache size switch off its warp and primitive group limits.
CacheFigures Analyse(const IndexList& list, std::size_t vertices, std::int64_t indices) {
  CacheFigures f;
  f.indices = indices;
  if (list.empty()) return f;
  const meshopt_VertexCacheStatistics s16 =
      meshopt_analyzeVertexCache(list.data(), list.size(), vertices, 16, 0, 0);
  const meshopt_VertexCacheStatistics s32 =
      meshopt_analyzeVertexCache(list.data(), list.size(), vertices, 32, 0, 0);
  f.acmr16 = s16.acmr;
  f.atvr16 = s16.atvr;
  f.acmr32 = s32.acmr;
  f.atvr32 = s32.atvr;
  return f;
}

void Feed(FifoCache& cache, const TTriangle& t) {
  cache.Add(static_cast<unsigned int>(t[0]), static_cast<unsigned int>(t[1]),
            static_cast<unsigned int>(t[2]));
}

// The figures of an order for caches of 16 and 32 entries, one cache after the other, so
// that one cache's table is held at a time; for_each(visit) calls visit on each triangle.
template <class ForEach>
CacheFigures Figures(std::size_t vertices, std::int64_t indices, const ForEach& for_each) {
  CacheFigures f;
  f.indices = indices;
  // for_each runs once per size, so it must give the same triangles on both calls.
  for (const unsigned size : {16u, 32u}) {
    FifoCache cache(vertices, size);
    for_each([&](const TTriangle& t) { Feed(cache, t); });
    (size == 16 ? f.acmr16 : f.acmr32) = cache.Acmr();
    (size == 16 ? f.atvr16 : f.atvr32) = cache.Atvr();
  }
  return f;
}

}  // namespace

CacheReport MeasureCaches(const Mesh& input, const Mesh& output, bool optimise) {
  const std::size_t vertices = input.vertices.size();
  CacheReport r;
  std::int64_t list_indices = 0;
  // Ten triangles, two of them degenerate, give 24, which is also the exact length of the list
  // built below.
  for (const TTriangle& t : input.triangles) list_indices += IsDegenerate(t) ? 0 : 3;
  r.input = Figures(vertices, list_indices, [&](const auto& visit) {
    for (const TTriangle& t : input.triangles) {
      if (!IsDegenerate(t)) visit(t);
    }
  });
  // The optimiser needs the list itself.
  if (optimise) {
    IndexList list;
    list.reserve(static_cast<std::size_t>(list_indices));
    for (const TTriangle& t : input.triangles) {
      if (!IsDegenerate(t)) Append(list, t);
    }
    IndexList optimised(list.size());
    meshopt_optimizeVertexCache(optimised.data(), list.data(), list.size(), vertices);
    r.optimised = Analyse(optimised, vertices, list_indices);
  }
  std::int64_t strip_indices = 0;
  // Entries, not triangles: a strip of 5 entries adds 5, where its 3 triangles would take 9 in a
  // list.
  for (const Strip& strip : output.strips) strip_indices += std::ssize(strip.indices);
  r.strips = Figures(output.vertices.size(), strip_indices, [&](const auto& visit) {
    for (const Strip& strip : output.strips) {
      ForEachStripTriangle(strip, [&](const TTriangle& t, std::size_t) { visit(t); });
    }
  });
  return r;
}

double StripsAcmr(const Mesh& output, unsigned cache_size) {
  // One cache serves all the strips, so vertices left by one strip can still be hits in the next.
  FifoCache cache(output.vertices.size(), cache_size);
  for (const Strip& strip : output.strips) {
    ForEachStripTriangle(strip, [&](const TTriangle& t, std::size_t) { Feed(cache, t); });
  }
  return cache.Acmr();
}

}  // namespace orvu
