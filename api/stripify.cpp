// The strips as one index buffer, cut by a restart index or joined into one strip.
#include <cstdint>

#include "api/run.h"
#include "api/strip_sinks.h"

namespace lintavor::api {
namespace {

// Both forms draw no colour; a fixed seed spares the engine the clock.
constexpr std::uint64_t kUnusedSeed = 0;

template <class Index>
int Stripify(TForm form, Index* destination, size_t* written, const Index* indices,
             size_t index_count, size_t vertex_count, int method, Index restart_index) {
  if (written == nullptr || (index_count > 0 && (destination == nullptr || indices == nullptr))) {
    return LINTAVOR_E_NULL_ARGUMENT;
  }
  const int checked = CheckTriangles(indices, index_count, vertex_count, method,
                                     form == TForm::kRestart ? &restart_index : nullptr);
  if (checked != LINTAVOR_OK) return checked;
  if (index_count == 0) {
    *written = 0;
    return LINTAVOR_OK;
  }
  return Guarded([&] {
    TBufferSink<Index> sink(form, destination, restart_index, nullptr, nullptr,
                            static_cast<std::int32_t>(index_count / 3));
    BuildStrips(indices, index_count, vertex_count, method, kUnusedSeed, sink);
    *written = sink.Count();
    return LINTAVOR_OK;
  });
}

}  // namespace
}  // namespace lintavor::api

using lintavor::api::Stripify;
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
  return Stripify(TForm::kRestart, destination, written, indices, index_count, vertex_count, method,
                  restart_index);
}

extern "C" int lintavor_stripify_joined(unsigned int* destination, size_t* written,
                                        const unsigned int* indices, size_t index_count,
                                        size_t vertex_count, int method) {
  return Stripify<unsigned int>(TForm::kJoined, destination, written, indices, index_count,
                                vertex_count, method, 0);
}

extern "C" int lintavor_stripify16(unsigned short* destination, size_t* written,
                                   const unsigned short* indices, size_t index_count,
                                   size_t vertex_count, int method, unsigned short restart_index) {
  return Stripify(TForm::kRestart, destination, written, indices, index_count, vertex_count, method,
                  restart_index);
}

extern "C" int lintavor_stripify_joined16(unsigned short* destination, size_t* written,
                                          const unsigned short* indices, size_t index_count,
                                          size_t vertex_count, int method) {
  return Stripify<unsigned short>(TForm::kJoined, destination, written, indices, index_count,
                                  vertex_count, method, 0);
}
