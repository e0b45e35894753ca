#include "host/cache_stats.h"

#include <meshoptimizer.h>

#include <vector>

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

}  // namespace

CacheReport MeasureCaches(const Mesh& input, const Mesh& output, bool optimise) {
  const std::size_t vertices = input.vertices.size();
  CacheReport r;
  IndexList list;
  list.reserve(input.triangles.size() * 3);
  for (const TTriangle& t : input.triangles) {
    if (!IsDegenerate(t)) Append(list, t);
  }
  const auto list_indices = static_cast<std::int64_t>(list.size());
  r.input = Analyse(list, vertices, list_indices);
  if (optimise) {
    IndexList optimised(list.size());
    meshopt_optimizeVertexCache(optimised.data(), list.data(), list.size(), vertices);
    r.optimised = Analyse(optimised, vertices, list_indices);
  }
  list.clear();
  std::int64_t strip_indices = 0;
  for (const Strip& strip : output.strips) {
    ForEachStripTriangle(strip, [&](const TTriangle& t, std::size_t) { Append(list, t); });
    strip_indices += static_cast<std::int64_t>(strip.indices.size());
  }
  r.strips = Analyse(list, output.vertices.size(), strip_indices);
  return r;
}

double StripsAcmr(const Mesh& output, unsigned cache_size) {
  IndexList list;
  for (const Strip& strip : output.strips) {
    ForEachStripTriangle(strip, [&](const TTriangle& t, std::size_t) { Append(list, t); });
  }
  if (list.empty()) return 0;
  return meshopt_analyzeVertexCache(list.data(), list.size(), output.vertices.size(), cache_size, 0,
                                    0)
      .acmr;
}

}  // namespace orvu
