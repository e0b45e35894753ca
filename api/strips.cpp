// The module's full output: the strips apart, with their offsets and colours.
#include "api/run.h"

// The bound is met when every triangle ends up as a strip of its own. Twelve indices give 4, for
// which offsets needs 5 entries and colors 16 floats.
extern "C" size_t lintavor_strip_count_bound(size_t index_count) { return index_count / 3; }

extern "C" int lintavor_stripify_strips(unsigned int* vertices, size_t* offsets, float* colors,
                                        size_t* strip_count, const unsigned int* indices,
                                        size_t index_count, size_t vertex_count, int method,
                                        unsigned long long seed) {
  using namespace lintavor;
  // offsets is needed even for an empty list, since offsets[0] is still written; colors may be
  // null.
  if (strip_count == nullptr || offsets == nullptr ||
      (index_count > 0 && (vertices == nullptr || indices == nullptr))) {
    return LINTAVOR_E_NULL_ARGUMENT;
  }
  const int checked = api::CheckTriangles(indices, index_count, vertex_count, method, nullptr);
  if (checked != LINTAVOR_OK) return checked;
  return api::Guarded([&] {
    // Whatever can fail comes before the first write to the caller's arrays, so an error leaves
    // them untouched.
    const api::TMeshPtr mesh = api::BuildStrips(indices, index_count, vertex_count, method, seed);
    const std::int32_t count = mesh->StripCount;
    const TStrip* strips = mesh->Strips;
    std::size_t at = 0;
    for (std::int32_t s = 0; s < count; ++s) {
      offsets[s] = at;
      const std::int32_t* strip = strips[s].Vertices;
      for (std::int32_t i = 0; i < strips[s].Count; ++i)
        vertices[at++] = static_cast<unsigned>(strip[i]);
      if (colors != nullptr) {
        for (int c = 0; c < 4; ++c) colors[4 * s + c] = strips[s].Color[c];
      }
    }
    // Closes the last strip, so that strip s always ends at offsets[s + 1].
    offsets[count] = at;
    *strip_count = static_cast<std::size_t>(count);
    return LINTAVOR_OK;
  });
}
