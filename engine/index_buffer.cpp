/*
 * Sizes and writes strips as one index buffer, joined or cut by a restart index; each count must
 * follow the same seam and empty-strip rules as its writer, since the caller sizes the destination
 * by it.
 */
#include "engine/index_buffer.h"

namespace lintavor {

std::size_t JoinedIndexCount(const std::size_t* offsets, std::size_t strip_count) {
  std::size_t count = 0;
  for (std::size_t s = 0; s < strip_count; ++s) {
    const std::size_t length = offsets[s + 1] - offsets[s];
    if (length == 0) continue;
    // The seam depends on the parity of the count so far: strips of 3 and 4 indices give 3, then 3
    // + 3 + 4 = 10.
    count += SeamLength(count) + length;
  }
  return count;
}

std::size_t JoinStrips(std::uint32_t* destination, const std::uint32_t* vertices,
                       const std::size_t* offsets, std::size_t strip_count) {
  TJoinedWriter<std::uint32_t> writer(destination);
  for (std::size_t s = 0; s < strip_count; ++s)
    writer.Add(vertices + offsets[s], offsets[s + 1] - offsets[s]);
  return writer.Count();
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
  // With no strips the subtraction would wrap around to the largest size_t; lengths 3, 0 and 4
  // give 7 + 2 - 1 = 8.
  return strips == 0 ? 0 : count + strips - 1;
}

std::size_t CutStrips(std::uint32_t* destination, const std::uint32_t* vertices,
                      const std::size_t* offsets, std::size_t strip_count,
                      std::uint32_t restart_index) {
  TCutWriter<std::uint32_t> writer(destination, restart_index);
  for (std::size_t s = 0; s < strip_count; ++s)
    writer.Add(vertices + offsets[s], offsets[s + 1] - offsets[s]);
  return writer.Count();
}

}  // namespace lintavor
