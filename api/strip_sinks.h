// The C library's strip sink: the strips written into the caller's buffers as the builder
// makes them, in the form of the call, without a list per strip.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/strip_sink.h"
#include "mesh/dyn_array.h"

namespace lintavor::api {

// The three forms: cut by a restart index, joined by degenerate triangles, or apart with
// offsets and colours.
enum class TForm { kRestart, kJoined, kApart };

// Writes strip after strip into destination (unsigned int or unsigned short entries), which
// holds lintavor_stripify_bound entries of the run's triangles, in form; for kApart,
// offsets[s] gets the start of strip s and colors, unless null, its colour. 32-bit strips
// are built in place; 16-bit ones in one list with room for the longest strip of the run's
// triangles, taken at the first Open, and copied out as each ends. Nothing is written before the
// first Close and nothing allocated after it, so that a failed run leaves the buffers as they were.
template <class Index>
class TBufferSink final : public TStripSink {
 public:
  TBufferSink(TForm form, Index* destination, Index restart_index, std::size_t* offsets,
              float* colors, std::int32_t triangle_count)
      : form_(form),
        destination_(destination),
        restart_(restart_index),
        offsets_(offsets),
        colors_(colors),
        triangle_count_(triangle_count) {}
  ~TBufferSink() { Drop(list_); }
  TBufferSink(const TBufferSink&) = delete;
  TBufferSink& operator=(const TBufferSink&) = delete;

  TOpenStrip Open(std::int32_t i, TRandom& random) override;
  void Close(TOpenStrip& strip) override;

  std::size_t Count() const { return count_; }        // entries written
  std::size_t StripCount() const { return strips_; }  // strips closed

 private:
  const TForm form_;
  Index* const destination_;
  const Index restart_;
  std::size_t* const offsets_;
  float* const colors_;
  const std::int32_t triangle_count_;
  std::size_t count_ = 0;         // entries of destination written by the closed strips
  std::size_t start_ = 0;         // where the open strip's first vertex goes
  std::size_t strips_ = 0;        // strips closed
  std::int32_t* list_ = nullptr;  // 16-bit: the open strip's vertices
};

extern template class TBufferSink<unsigned int>;
extern template class TBufferSink<unsigned short>;

}  // namespace lintavor::api
