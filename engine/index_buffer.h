// Strips as one GPU index buffer: either one strip, the strips joined by degenerate
// triangles, or the strips cut apart by a primitive restart index.
//
// Strips are given laid end to end: strip s is vertices[offsets[s]] to
// vertices[offsets[s + 1] - 1], and offsets has strip_count + 1 entries. Empty strips are
// skipped. Both forms keep every triangle's winding: in the joined form each strip starts
// at an even position, so that the alternation of a strip's triangles is the same as when
// it is drawn alone.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lintavor {

// The seam before a strip in the joined form, after written indices: nothing before the
// first strip, else the previous strip's last index and the next one's first, plus that
// first again when the strip would start at an odd position.
constexpr std::size_t SeamLength(std::size_t written) {
  return written == 0 ? 0 : (written % 2 == 0 ? 2 : 3);
}

// The joined buffer written strip by strip into destination, which holds JoinedIndexCount
// entries of the strips to come; Count() is the number written so far. Index is the
// buffer's type, Vertex the strips'; every vertex must fit an Index.
template <class Index>
class TJoinedWriter {
 public:
  explicit TJoinedWriter(Index* destination) : destination_(destination) {}
  template <class Vertex>
  void Add(const Vertex* strip, std::size_t length) {
    if (length == 0) return;
    const std::size_t seam = SeamLength(count_);
    Index* out = destination_ + count_;
    if (seam != 0) {
      out[0] = out[-1];
      out[1] = static_cast<Index>(strip[0]);
      if (seam == 3) out[2] = static_cast<Index>(strip[0]);
      out += seam;
    }
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<Index>(strip[i]);
    count_ += seam + length;
  }
  std::size_t Count() const { return count_; }

 private:
  Index* destination_;
  std::size_t count_ = 0;
};

// The restart form written strip by strip, as TJoinedWriter writes the joined one.
template <class Index>
class TCutWriter {
 public:
  TCutWriter(Index* destination, Index restart_index)
      : destination_(destination), restart_(restart_index) {}
  template <class Vertex>
  void Add(const Vertex* strip, std::size_t length) {
    if (length == 0) return;
    Index* out = destination_ + count_;
    if (count_ != 0) *out++ = restart_;
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<Index>(strip[i]);
    count_ += (count_ != 0) + length;
  }
  std::size_t Count() const { return count_; }

 private:
  Index* destination_;
  Index restart_;
  std::size_t count_ = 0;
};

// The length of the joined buffer; it depends on the strips' lengths only.
std::size_t JoinedIndexCount(const std::size_t* offsets, std::size_t strip_count);

// Writes the joined buffer to destination, which holds JoinedIndexCount entries; returns
// the count written. Between strips it repeats the last index of the one and the first of
// the next, and that first index once more where the next strip would start at an odd
// position, so that every triangle across the seam has a repeated vertex.
std::size_t JoinStrips(std::uint32_t* destination, const std::uint32_t* vertices,
                       const std::size_t* offsets, std::size_t strip_count);

// The length of the restart form: the strips' lengths and one restart index between each
// two strips.
std::size_t RestartIndexCount(const std::size_t* offsets, std::size_t strip_count);

// Writes the strips to destination, which holds RestartIndexCount entries, with
// restart_index between each two; returns the count written.
std::size_t CutStrips(std::uint32_t* destination, const std::uint32_t* vertices,
                      const std::size_t* offsets, std::size_t strip_count,
                      std::uint32_t restart_index);

}  // namespace lintavor
