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

// The figures of one order for caches of 16 and 32 entries, drawn as it goes.
class TwoCaches {
 public:
  explicit TwoCaches(std::size_t vertices) : c16_(vertices, 16), c32_(vertices, 32) {}
  void Add(const TTriangle& t) {
    Feed(c16_, t);
    Feed(c32_, t);
  }
  CacheFigures Figures(std::int64_t indices) const {
    CacheFigures f;
    f.indices = indices;
    f.acmr16 = c16_.Acmr();
    f.atvr16 = c16_.Atvr();
    f.acmr32 = c32_.Acmr();
    f.atvr32 = c32_.Atvr();
    return f;
  }

 private:
  FifoCache c16_, c32_;
};

}  // namespace

CacheReport MeasureCaches(const Mesh& input, const Mesh& output, bool optimise) {
  const std::size_t vertices = input.vertices.size();
  CacheReport r;
  TwoCaches in_order(vertices);
  std::int64_t list_indices = 0;
  for (const TTriangle& t : input.triangles) {
    if (IsDegenerate(t)) continue;
    in_order.Add(t);
    list_indices += 3;
  }
  r.input = in_order.Figures(list_indices);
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
  TwoCaches strips(output.vertices.size());
  std::int64_t strip_indices = 0;
  for (const Strip& strip : output.strips) {
    ForEachStripTriangle(strip, [&](const TTriangle& t, std::size_t) { strips.Add(t); });
    strip_indices += static_cast<std::int64_t>(strip.indices.size());
  }
  r.strips = strips.Figures(strip_indices);
  return r;
}

double StripsAcmr(const Mesh& output, unsigned cache_size) {
  FifoCache cache(output.vertices.size(), cache_size);
  for (const Strip& strip : output.strips) {
    ForEachStripTriangle(strip, [&](const TTriangle& t, std::size_t) { Feed(cache, t); });
  }
  return cache.Acmr();
}

}  // namespace orvu
