#include "tests/support/tracked_heap.h"

#include <cstdlib>

#include "mesh/shared_heap_backend.h"

namespace lintavor {
namespace {

std::set<const void*>& Live() {
  static std::set<const void*> live;
  return live;
}

// One thread at a time calls into the module, so plain counters suffice.
long bad_releases = 0;
long requests = 0;
long fail_at = 0;

// Counts a request; true when it is the one chosen to fail.
bool FailsNow() {
  ++requests;
  return fail_at > 0 && --fail_at == 0;
}

}  // namespace

namespace heap_backend {

void* Allocate(std::size_t n) {
  if (FailsNow()) return nullptr;
  void* block = std::malloc(n);
  if (block != nullptr) Live().insert(block);
  return block;
}

void* Resize(void* block, std::size_t n) {
  if (FailsNow()) return nullptr;
  if (Live().count(block) == 0) {
    ++bad_releases;
    return nullptr;
  }
  void* moved = std::realloc(block, n);
  if (moved != nullptr) {
    Live().erase(block);
    Live().insert(moved);
  }
  return moved;
}

void Release(void* block) {
  if (Live().erase(block) == 0) {
    ++bad_releases;
    return;
  }
  std::free(block);
}

// Every block released goes back at once, so that the live blocks are exactly the held ones.
void BeginRun() {}
void EndRun() {}
void ReleaseKept() {}

}  // namespace heap_backend

namespace testing {

std::set<const void*> LiveBlocks() { return Live(); }

long BadReleases() { return bad_releases; }

void SharedHeapFailAt(long k) { fail_at = k < 0 ? 0 : k; }

long SharedHeapRequests() { return requests; }

}  // namespace testing
}  // namespace lintavor
