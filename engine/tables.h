// Storage for the engine's working tables: dynamic arrays from the shared heap, sized once
// per run to their final length.
#pragma once

#include <cstdint>

#include "mesh/dyn_array.h"

namespace lintavor {

// Makes table an array of n elements for a run whose every element the caller writes: an
// array that already holds n elements (the table of an earlier run of the same size) is
// kept as it is, any other is dropped first and made anew, unfilled (null for n = 0), so
// that two blocks are never held at once and no fill precedes the caller's writes. Throws
// TSizeRefusal for a negative or oversized n and std::bad_alloc when the heap fails, table then
// being null.
template <class E>
void SizeTable(E*& table, std::int64_t n) {
  if (table != nullptr && Length(table) == n) return;
  Drop(table);
  SetLengthForOverwrite(table, n);
}

}  // namespace lintavor
