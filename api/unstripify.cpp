// Strips back to a triangle list, for checking and for tools that need lists.
#include "engine/strip_triangles.h"
#include "lintavor/lintavor.h"

extern "C" size_t lintavor_unstripify_bound(size_t index_count) {
  return index_count < 3 ? 0 : (index_count - 2) * 3;
}

extern "C" size_t lintavor_unstripify(unsigned int* destination, const unsigned int* indices,
                                      size_t index_count, unsigned int restart_index) {
  size_t written = 0;
  size_t start = 0;  // of the current strip
  // Each restart index, and the end, closes a strip.
  for (size_t i = 0; i <= index_count; ++i) {
    if (i < index_count && indices[i] != restart_index) continue;
    lintavor::ForEachStripTriangle(indices + start, i - start,
                                   [&](unsigned int a, unsigned int b, unsigned int c, size_t) {
                                     destination[written++] = a;
                                     destination[written++] = b;
                                     destination[written++] = c;
                                   });
    start = i + 1;
  }
  return written;
}
