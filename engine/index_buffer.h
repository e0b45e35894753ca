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
