// Strips back to a triangle list, for checking and for tools that need lists.
#include <cstdint>

#include "engine/strip_triangles.h"
#include "lintavor/lintavor.h"

namespace {

template <class Index>
size_t Unstripify(Index* destination, const Index* indices, size_t index_count,
                  Index restart_index) {
  // A null buffer holds no strips to read or room to write: nothing is written.
  if (destination == nullptr || indices == nullptr) return 0;
  size_t written = 0;
  auto add = [&](Index a, Index b, Index c, size_t) {
    destination[written++] = a;
    destination[written++] = b;
    destination[written++] = c;
  };
  // Each restart index closes a strip, and so does the end.
  size_t start = 0;
  for (size_t i = 0; i < index_count; ++i) {
    if (indices[i] != restart_index) continue;
    lintavor::ForEachStripTriangle(indices + start, i - start, add);
    start = i + 1;
  }
  lintavor::ForEachStripTriangle(indices + start, index_count - start, add);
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
