#include "api/strip_sinks.h"

#include <type_traits>

#include "engine/index_buffer.h"
#include "mesh/dyn_array.h"

namespace lintavor::api {
namespace {

// A 32-bit buffer is the builder's list itself: unsigned int and its signed counterpart may
// name the same storage, and every vertex index is below 2^31.
static_assert(std::is_same_v<std::int32_t, int>);

}  // namespace

template <class Index>
TOpenStrip TBufferSink<Index>::Open(std::int32_t i, TRandom& random) {
  switch (form_) {
    case TForm::kRestart:
      start_ = count_ == 0 ? 0 : count_ + 1;
      break;
    case TForm::kJoined:
      start_ = count_ + SeamLength(count_);
      break;
    case TForm::kApart:
      start_ = count_;
      if (colors_ != nullptr) {
        float* color = colors_ + 4 * static_cast<std::size_t>(i);
        for (int c = 0; c < 3; ++c) color[c] = DrawColorComponent(random);
        color[3] = 0;
      }
      break;
  }
  if constexpr (sizeof(Index) == sizeof(std::int32_t)) {
    return TOpenStrip{nullptr,  reinterpret_cast<std::int32_t*>(destination_) + start_, 0, 0, 0, 0,
                      kNoGrowth};
  } else {
    // A strip of k triangles holds at most 2k + 1 vertices.
    if (list_ == nullptr) SetLengthForOverwrite(list_, 2 * std::int64_t{triangle_count_} + 1);
    return TOpenStrip{nullptr, list_, 0, 0, 0, 0, kNoGrowth};
  }
}

template <class Index>
void TBufferSink<Index>::Close(TOpenStrip& strip) {
  const auto length = static_cast<std::size_t>(strip.Count);
  Index* const out = destination_ + start_;
  if constexpr (sizeof(Index) != sizeof(std::int32_t)) {
    for (std::size_t k = 0; k < length; ++k) out[k] = static_cast<Index>(list_[k]);
  }
  if (form_ == TForm::kApart) offsets_[strips_] = start_;
  if (start_ != count_) {
    // The restart index, or the seam: the last index before it and this strip's first, that
    // first once more where the strip would otherwise start at an odd position.
    Index* const gap = destination_ + count_;
    if (form_ == TForm::kRestart) {
      gap[0] = restart_;
    } else {
      gap[0] = gap[-1];
      for (Index* g = gap + 1; g != out; ++g) *g = out[0];
    }
  }
  count_ = start_ + length;
  ++strips_;
}

template class TBufferSink<unsigned int>;
template class TBufferSink<unsigned short>;

}  // namespace lintavor::api
