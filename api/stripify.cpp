// The strips as one index buffer, cut by a restart index or joined into one strip.
#include <cstdint>

#include "api/run.h"
#include "engine/index_buffer.h"

namespace lintavor::api {
namespace {

// Both forms draw no colour; the seed is only there because the engine colours every strip.
constexpr std::uint64_t kUnusedSeed = 0;

enum class TForm { kRestart, kJoined };

int Stripify(TForm form, unsigned int* destination, size_t* written, const unsigned int* indices,
             size_t index_count, size_t vertex_count, int method, unsigned int restart_index) {
  if (written == nullptr || (index_count > 0 && (destination == nullptr || indices == nullptr))) {
    return LINTAVOR_E_NULL_ARGUMENT;
  }
  const int checked = CheckTriangles(indices, index_count, vertex_count, method,
                                     form == TForm::kRestart ? &restart_index : nullptr);
  if (checked != LINTAVOR_OK) return checked;
  return Guarded([&] {
    TFlatStrips flat;
    Flatten(*BuildStrips(indices, index_count, vertex_count, method, kUnusedSeed), flat);
    static_assert(sizeof(unsigned int) == sizeof(std::uint32_t));
    auto* out = reinterpret_cast<std::uint32_t*>(destination);
    *written = form == TForm::kRestart
                   ? CutStrips(out, flat.Vertices, flat.Offsets, flat.StripCount, restart_index)
                   : JoinStrips(out, flat.Vertices, flat.Offsets, flat.StripCount);
    return LINTAVOR_OK;
  });
}

}  // namespace
}  // namespace lintavor::api

using lintavor::api::TForm;

extern "C" size_t lintavor_stripify_bound(size_t index_count) {
  // A strip of k triangles holds at most 2k + 1 indices, and each seam adds at most 3: at
  // most 6 per triangle in the joined form, 4 in the restart form.
  const size_t triangles = index_count / 3;
  return triangles > SIZE_MAX / 6 ? SIZE_MAX : triangles * 6;
}

extern "C" int lintavor_stripify(unsigned int* destination, size_t* written,
                                 const unsigned int* indices, size_t index_count,
                                 size_t vertex_count, int method, unsigned int restart_index) {
  return lintavor::api::Stripify(TForm::kRestart, destination, written, indices, index_count,
                                 vertex_count, method, restart_index);
}

extern "C" int lintavor_stripify_joined(unsigned int* destination, size_t* written,
                                        const unsigned int* indices, size_t index_count,
                                        size_t vertex_count, int method) {
  return lintavor::api::Stripify(TForm::kJoined, destination, written, indices, index_count,
                                 vertex_count, method, 0);
}
