// The module's full output: the strips apart, with their offsets and colours.
#include "api/run.h"
#include "api/strip_sinks.h"

namespace lintavor::api {
namespace {

// Strip s ends up in vertices[offsets[s]] up to, not including, vertices[offsets[s + 1]]. The sink
// fills the starts as strips close; the closing entry is added here after the run.
template <class Index>
int StripifyStrips(Index* vertices, size_t* offsets, float* colors, size_t* strip_count,
                   const Index* indices, size_t index_count, size_t vertex_count, int method,
                   unsigned long long seed) {
  // offsets is needed even for an empty list, which still gets its closing 0; colors may be null,
  // and then no colours are drawn.
  if (strip_count == nullptr || offsets == nullptr ||
      (index_count > 0 && (vertices == nullptr || indices == nullptr))) {
    return LINTAVOR_E_NULL_ARGUMENT;
  }
  // Index is spelled out because it cannot be deduced from the null restart argument.
  const int checked = CheckTriangles<Index>(indices, index_count, vertex_count, method, nullptr);
  if (checked != LINTAVOR_OK) return checked;
  if (index_count == 0) {
    offsets[0] = 0;
    *strip_count = 0;
    return LINTAVOR_OK;
  }
  return Guarded([&] {
    TBufferSink<Index> sink(TForm::kApart, vertices, 0, offsets, colors,
                            static_cast<std::int32_t>(index_count / 3));
    BuildStrips(indices, index_count, vertex_count, method, seed, sink);
    // With strips of 5 and 4 vertices the sink has written offsets 0 and 5, and this sets
    // offsets[2] to 9. An exception from the run skips both lines, so strip_count keeps its old
    // value.
    offsets[sink.StripCount()] = sink.Count();
    *strip_count = sink.StripCount();
    return LINTAVOR_OK;
  });
}

}  // namespace
}  // namespace lintavor::api

// One strip per triangle at worst; offsets needs one entry more: 12 indices give at most 4 strips
// and 5 offsets.
extern "C" size_t lintavor_strip_count_bound(size_t index_count) { return index_count / 3; }

extern "C" int lintavor_stripify_strips(unsigned int* vertices, size_t* offsets, float* colors,
                                        size_t* strip_count, const unsigned int* indices,
                                        size_t index_count, size_t vertex_count, int method,
                                        unsigned long long seed) {
  return lintavor::api::StripifyStrips(vertices, offsets, colors, strip_count, indices, index_count,
                                       vertex_count, method, seed);
}

extern "C" int lintavor_stripify_strips16(unsigned short* vertices, size_t* offsets, float* colors,
                                          size_t* strip_count, const unsigned short* indices,
                                          size_t index_count, size_t vertex_count, int method,
                                          unsigned long long seed) {
  return lintavor::api::StripifyStrips(vertices, offsets, colors, strip_count, indices, index_count,
                                       vertex_count, method, seed);
}
