/*
 * Backs the shared heap with malloc and keeps the address of each live block in one set, so that a
 * resize or release of an unknown address is counted and refused.
 */
#include "tests/module/tracked_heap.h"

#include <cstdlib>

#include "mesh/shared_heap_backend.h"

namespace lintavor {
namespace {

std::set<const void*>& Live() {
  static std::set<const void*> live;
  return live;
}

long bad_releases = 0;

}  // namespace

namespace heap_backend {

void* Allocate(std::size_t n) {
  void* block = std::malloc(n);
  if (block != nullptr) Live().insert(block);
  return block;
}

void* Resize(void* block, std::size_t n) {
  if (Live().count(block) == 0) {
    ++bad_releases;
    return nullptr;
  }
  void* moved = std::realloc(block, n);
  // A failed realloc leaves the old block allocated, so its entry stays.
  if (moved != nullptr) {
    Live().erase(block);
    Live().insert(moved);
  }
  return moved;
}

void Release(void* block) {
  // Null is never recorded, so releasing it counts as bad too.
  if (Live().erase(block) == 0) {
    ++bad_releases;
    return;
  }
  std::free(block);
}

}  // namespace heap_backend

namespace testing {

std::set<const void*> LiveBlocks() { return Live(); }

long BadReleases() { return bad_releases; }

}  // namespace testing
}  // namespace lintavor
