#include "api/run.h"

#include <algorithm>

#include "api/threads.h"
#include "engine/Lintavor_main.h"
#include "engine/methods.h"

namespace lintavor::api {

// The header's method numbers go to the engine as they are: they are its method indices.
static_assert(LINTAVOR_RN == kRN && LINTAVOR_LNRN == kLNRN && LINTAVOR_LS == kLS &&
              LINTAVOR_LNLN == kLNLN && LINTAVOR_LNLS == kLNLS &&
              LINTAVOR_LNLS + 1 == kMethodCount);

template <class Index>
int CheckTriangles(const Index* indices, std::size_t index_count, std::size_t vertex_count,
                   int method, const Index* restart) {
  if (method < LINTAVOR_RN || method > LINTAVOR_LNLS) return LINTAVOR_E_METHOD;
  if (index_count % 3 != 0) return LINTAVOR_E_INDEX_COUNT;
  if (index_count / 3 > LINTAVOR_MAX_TRIANGLES || vertex_count > kMaxVertices<Index>) {
    return LINTAVOR_E_TOO_LARGE;
  }
  const Index* end = indices + index_count;
  if (std::any_of(indices, end, [&](Index i) { return i >= vertex_count; })) {
    return LINTAVOR_E_INDEX_RANGE;
  }
  if (restart != nullptr && *restart < vertex_count && std::find(indices, end, *restart) != end) {
    return LINTAVOR_E_RESTART_INDEX;
  }
  return LINTAVOR_OK;
}

template <class Index>
TMeshPtr BuildStrips(const Index* indices, std::size_t index_count, std::size_t vertex_count,
                     int method, std::uint64_t seed) {
  static_assert(kMaxTriangleCount == LINTAVOR_MAX_TRIANGLES);
  const auto triangle_count = static_cast<std::int32_t>(index_count / 3);
  TMeshPtr mesh(CreateTriStrips());
  mesh->VertexCount = static_cast<std::int32_t>(vertex_count);
  mesh->TriangleCount = triangle_count;
  SetLengthForOverwrite(mesh->Triangles, triangle_count);
  // Checked: every index is below vertex_count, which fits a signed 32-bit index.
  std::transform(indices, indices + index_count, mesh->Triangles.get()->V,
                 [](Index i) { return static_cast<std::int32_t>(i); });
  {
    TEngine engine;
    engine.Threads = CallThreads();
    engine.SeedRandom(seed);
    engine.MakeStrips(mesh.get(), method);
  }
  Drop(mesh->Triangles);
  return mesh;
}

template int CheckTriangles(const unsigned int*, std::size_t, std::size_t, int,
                            const unsigned int*);
template int CheckTriangles(const unsigned short*, std::size_t, std::size_t, int,
                            const unsigned short*);
template TMeshPtr BuildStrips(const unsigned int*, std::size_t, std::size_t, int, std::uint64_t);
template TMeshPtr BuildStrips(const unsigned short*, std::size_t, std::size_t, int, std::uint64_t);

}  // namespace lintavor::api
