// Strips back to a triangle list, for checking and for tools that need lists.
#include "lintavor/lintavor.h"

extern "C" size_t lintavor_unstripify_bound(size_t index_count) {
  return index_count < 3 ? 0 : (index_count - 2) * 3;
}

extern "C" size_t lintavor_unstripify(unsigned int* destination, const unsigned int* indices,
                                      size_t index_count, unsigned int restart_index) {
  size_t written = 0;
  size_t position = 0;  // within the current strip
  for (size_t i = 0; i < index_count; ++i) {
    if (indices[i] == restart_index) {
      position = 0;
      continue;
    }
    if (++position < 3) continue;
    const unsigned int a = indices[i - 2];
    const unsigned int b = indices[i - 1];
    const unsigned int c = indices[i];
    if (a == b || b == c || a == c) continue;
    // Triangle position - 3 of the strip; the odd ones run against the strip's winding.
    const bool odd = (position - 3) % 2 == 1;
    destination[written++] = odd ? b : a;
    destination[written++] = odd ? a : b;
    destination[written++] = c;
  }
  return written;
}
