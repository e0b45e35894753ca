#include "api/run.h"

#include <algorithm>

#include "engine/Lintavor_main.h"
#include "engine/methods.h"

namespace lintavor::api {

// The header's method numbers go to the engine as they are: they are its method indices.
static_assert(LINTAVOR_RN == kRN && LINTAVOR_LNRN == kLNRN && LINTAVOR_LS == kLS &&
              LINTAVOR_LNLN == kLNLN && LINTAVOR_LNLS == kLNLS &&
              LINTAVOR_LNLS + 1 == kMethodCount);

int CheckTriangles(const unsigned int* indices, std::size_t index_count, std::size_t vertex_count,
                   int method, const unsigned int* restart) {
  if (method < LINTAVOR_RN || method > LINTAVOR_LNLS) return LINTAVOR_E_METHOD;
  if (index_count % 3 != 0) return LINTAVOR_E_INDEX_COUNT;
  if (index_count / 3 > LINTAVOR_MAX_TRIANGLES || vertex_count > LINTAVOR_MAX_VERTICES) {
    return LINTAVOR_E_TOO_LARGE;
  }
  const unsigned int* end = indices + index_count;
  if (std::any_of(indices, end, [&](unsigned int i) { return i >= vertex_count; })) {
    return LINTAVOR_E_INDEX_RANGE;
  }
  if (restart != nullptr && *restart < vertex_count && std::find(indices, end, *restart) != end) {
    return LINTAVOR_E_RESTART_INDEX;
  }
  return LINTAVOR_OK;
}

TMeshPtr BuildStrips(const unsigned int* indices, std::size_t index_count, std::size_t vertex_count,
                     int method, std::uint64_t seed) {
  static_assert(kMaxTriangleCount == LINTAVOR_MAX_TRIANGLES);
  const auto triangle_count = static_cast<std::int32_t>(index_count / 3);
  TMeshPtr mesh(CreateTriStrips());
  mesh->VertexCount = static_cast<std::int32_t>(vertex_count);
  mesh->TriangleCount = triangle_count;
  SetLengthForOverwrite(mesh->Triangles, triangle_count);
  // Checked: every index is below vertex_count, which fits a signed 32-bit index.
  std::int32_t* corners = triangle_count == 0 ? nullptr : mesh->Triangles.get()->V;
  std::transform(indices, indices + index_count, corners,
                 [](unsigned int i) { return static_cast<std::int32_t>(i); });
  {
    TEngine engine;
    engine.SeedRandom(seed);
    engine.MakeStrips(mesh.get(), method);
  }
  Drop(mesh->Triangles);
  return mesh;
}

TFlatStrips::~TFlatStrips() {
  Drop(Vertices);
  Drop(Offsets);
}

void Flatten(const TTriStrips& mesh, TFlatStrips& flat) {
  const std::int32_t strip_count = mesh.StripCount;
  const TStrip* strips = mesh.Strips;
  std::int64_t total = 0;
  for (std::int32_t s = 0; s < strip_count; ++s) total += strips[s].Count;
  SetLengthForOverwrite(flat.Offsets, std::int64_t{strip_count} + 1);
  SetLengthForOverwrite(flat.Vertices, total);
  std::size_t at = 0;
  for (std::int32_t s = 0; s < strip_count; ++s) {
    flat.Offsets[s] = at;
    const std::int32_t* vertices = strips[s].Vertices;
    const std::int32_t count = strips[s].Count;
    std::copy(vertices, vertices + count, flat.Vertices + at);
    at += static_cast<std::size_t>(count);
  }
  flat.Offsets[strip_count] = at;
  flat.StripCount = static_cast<std::size_t>(strip_count);
}

}  // namespace lintavor::api
