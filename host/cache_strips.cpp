/*
 * Turns a mesh into an index list, has the engine grow strips from it, and rebuilds the result as
 * a Mesh. The engine returns a single run of indices with restart marks, which is split here into
 * separate coloured strips.
 */
#include "host/cache_strips.h"

#include <vector>

#include "engine/cache_strips.h"
#include "engine/strip_sink.h"
#include "host/settings.h"

namespace orvu {

std::string OutputName(std::int32_t id) {
  return id == kCacheStripsId ? std::string("cache") : MethodName(id);
}

Mesh MakeCacheStripMesh(const Mesh& input, unsigned cache_size) {
  constexpr std::uint32_t kRestart = 0xFFFFFFFFu;  // no vertex of a mesh orvu reads
  std::vector<std::uint32_t> list;
  list.reserve(3 * input.triangles.size());
  for (const TTriangle& t : input.triangles) {
    for (int k = 0; k < 3; ++k) list.push_back(static_cast<std::uint32_t>(t[k]));
  }
  const std::size_t vertex_count = input.vertices.size();
  // uint32_t words, so that the block is aligned as the engine needs.
  std::vector<std::uint32_t> scratch(
      (lintavor::CacheStripsScratchBytes(list.size(), vertex_count) + 3) / 4);
  // Sized to the engine's upper bound first, then cut to the count it returns, so the loop below
  // reads only written entries.
  std::vector<std::uint32_t> strips(lintavor::CacheStripsBound(list.size()));
  strips.resize(lintavor::MakeCacheStrips(strips.data(), list.data(), list.size(), vertex_count,
                                          cache_size, lintavor::TStripForm::kRestart, kRestart,
                                          scratch.data()));
  Mesh out;
  out.vertices = input.vertices;
  out.normals = input.normals;
  out.triangles = input.triangles;
  lintavor::TRandom random;
  random.Seed(0);
  // With R as the restart mark, 0 1 2 3 R 4 5 6 becomes strips 0 1 2 3 and 4 5 6; the last needs
  // no mark after it.
  for (std::size_t i = 0; i < strips.size();) {
    Strip strip;
    for (; i < strips.size() && strips[i] != kRestart; ++i)
      strip.indices.push_back(static_cast<std::int32_t>(strips[i]));
    ++i;
    for (int c = 0; c < 3; ++c) strip.color[c] = lintavor::DrawColorComponent(random);
    out.strips.push_back(std::move(strip));
  }
  return out;
}

}  // namespace orvu
