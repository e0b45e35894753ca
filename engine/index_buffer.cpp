/*
 * Flattens strips into one index list, joined or cut, each form having a counting function and a
 * writer that skip the same empty strips. Call the count first to size the destination, since the
 * writers do not check it. The running count is both the write position and, when joining, the
 * parity that sets the next seam.
 */
#include "engine/index_buffer.h"

namespace lintavor {
namespace {

// The seam before a strip: nothing before the first, else the previous strip's last index
// and the next one's first, plus the first again when the strip would start at an odd
// position.
std::size_t SeamLength(std::size_t written) {
  if (written == 0) return 0;
  // Either seam ends at an even position: 4 written gives 4 + 2 = 6, and 3 written gives 3 + 3 =
  // 6.
  return written % 2 == 0 ? 2 : 3;
}

}  // namespace

std::size_t JoinedIndexCount(const std::size_t* offsets, std::size_t strip_count) {
  std::size_t count = 0;
  for (std::size_t s = 0; s < strip_count; ++s) {
    const std::size_t length = offsets[s + 1] - offsets[s];
    if (length == 0) continue;
    count += SeamLength(count) + length;
  }
  return count;
}

std::size_t JoinStrips(std::uint32_t* destination, const std::uint32_t* vertices,
                       const std::size_t* offsets, std::size_t strip_count) {
  std::size_t count = 0;
  for (std::size_t s = 0; s < strip_count; ++s) {
    const std::uint32_t* strip = vertices + offsets[s];
    const std::size_t length = offsets[s + 1] - offsets[s];
    if (length == 0) continue;
    const std::size_t seam = SeamLength(count);
    if (seam != 0) {
      // A nonzero seam implies count > 0, so count - 1 is a valid position.
      const std::uint32_t last = destination[count - 1];
      destination[count++] = last;
      destination[count++] = strip[0];
      if (seam == 3) destination[count++] = strip[0];
    }
    for (std::size_t i = 0; i < length; ++i) destination[count++] = strip[i];
  }
  return count;
}

std::size_t RestartIndexCount(const std::size_t* offsets, std::size_t strip_count) {
  std::size_t count = 0;
  std::size_t strips = 0;
  for (std::size_t s = 0; s < strip_count; ++s) {
    const std::size_t length = offsets[s + 1] - offsets[s];
    if (length == 0) continue;
    count += length;
    ++strips;
  }
  // Lengths 3, 0 and 4 give 7 + 2 - 1 = 8; without the zero case the unsigned subtraction would
  // wrap.
  return strips == 0 ? 0 : count + strips - 1;
}

std::size_t CutStrips(std::uint32_t* destination, const std::uint32_t* vertices,
                      const std::size_t* offsets, std::size_t strip_count,
                      std::uint32_t restart_index) {
  std::size_t count = 0;
  for (std::size_t s = 0; s < strip_count; ++s) {
    const std::uint32_t* strip = vertices + offsets[s];
    const std::size_t length = offsets[s + 1] - offsets[s];
    if (length == 0) continue;
    // Testing count rather than s keeps leading empty strips from producing a restart index at the
    // front.
    if (count != 0) destination[count++] = restart_index;
    for (std::size_t i = 0; i < length; ++i) destination[count++] = strip[i];
  }
  return count;
}

}  // namespace lintavor
