// Strips back to a triangle list, for checking and for tools that need lists.
#include <cstdint>

#include "lintavor/lintavor.h"

namespace {

template <class Index>
size_t Unstripify(Index* destination, const Index* indices, size_t index_count,
                  Index restart_index) {
  // A null buffer holds no strips to read or room to write: nothing is written.
  if (destination == nullptr || indices == nullptr) return 0;
  size_t written = 0;
  size_t position = 0;  // within the current strip
  for (size_t i = 0; i < index_count; ++i) {
    if (indices[i] == restart_index) {
      position = 0;
      continue;
    }
    if (++position < 3) continue;
    const Index a = indices[i - 2];
    const Index b = indices[i - 1];
    const Index c = indices[i];
    if (a == b || b == c || a == c) continue;
    // Triangle position - 3 of the strip; the odd ones run against the strip's winding.
    const bool odd = (position - 3) % 2 == 1;
    destination[written++] = odd ? b : a;
    destination[written++] = odd ? a : b;
    destination[written++] = c;
  }
  return written;
}

}  // namespace

extern "C" size_t lintavor_unstripify_bound(size_t index_count) {
  if (index_count < 3) return 0;
  return index_count - 2 > SIZE_MAX / 3 ? SIZE_MAX : (index_count - 2) * 3;
}

extern "C" size_t lintavor_unstripify(unsigned int* destination, const unsigned int* indices,
                                      size_t index_count, unsigned int restart_index) {
  return Unstripify(destination, indices, index_count, restart_index);
}

extern "C" size_t lintavor_unstripify16(unsigned short* destination, const unsigned short* indices,
                                        size_t index_count, unsigned short restart_index) {
  return Unstripify(destination, indices, index_count, restart_index);
}
