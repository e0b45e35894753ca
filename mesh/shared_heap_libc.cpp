// On Linux the host and every module in the process share the C library's heap; its large
// blocks are advised onto huge pages.
//
// The C library maps each large block on its own and unmaps it on release, so a run's
// copies and tables would be fresh pages on every run, each one zeroed by the kernel on
// first touch (a sixth of a run's time on a large grid). Large blocks released after a run
// has begun are therefore kept for the next run (mesh/kept_blocks.h), as on Windows, and a
// strip's list cut to its length leaves its step-sized block for the next strip
// (mesh/spare_block.h).
#include <malloc.h>

#include <cstdlib>
#include <mutex>
#include <type_traits>

#include "mesh/huge_pages.h"
#include "mesh/kept_blocks.h"
#include "mesh/shared_heap_backend.h"
#include "mesh/spare_block.h"

namespace lintavor::heap_backend {
namespace {

// A program may use the heap from several threads: the lock is taken only for large blocks.
// None of these is released by a destructor: the library's unloading hands back what they
// hold (ReleaseKept), after everything that releases into the heap.
TKeptBlocks kept;
std::mutex kept_lock;
TSpareBlock spare;
static_assert(std::is_trivially_destructible_v<TKeptBlocks> &&
              std::is_trivially_destructible_v<TSpareBlock>);

// Frees every kept block; false when none was kept. When the heap cannot satisfy a
// request, this and a second try follow: keeping blocks must never make a run fail that
// would have fit without.
bool FreeKept() {
  const std::lock_guard<std::mutex> lock(kept_lock);
  if (kept.Count() == 0) return false;
  while (void* block = kept.TakeAny()) std::free(block);
  return true;
}

void* TakeKept(std::size_t n) {
  if (n < TKeptBlocks::kKeepFrom) return nullptr;
  const std::lock_guard<std::mutex> lock(kept_lock);
  return kept.Take(n);
}

}  // namespace

void* Allocate(std::size_t n) {
  if (void* block = TakeKept(n)) return block;
  if (void* block = spare.Take(n)) return block;
  void* block = std::malloc(n);
  if (block == nullptr && FreeKept()) block = std::malloc(n);
  return AdviseHugePages(block, n);
}

void* Resize(void* block, std::size_t n) {
  void* cut = spare.Cut(block, malloc_usable_size(block), n,
                        [](std::size_t bytes) { return std::malloc(bytes); });
  if (cut != nullptr) return cut;
  void* moved = std::realloc(block, n);
  if (moved == nullptr && FreeKept()) moved = std::realloc(block, n);
  return AdviseHugePages(moved, n);
}

void Release(void* block) {
  const std::size_t size = malloc_usable_size(block);
  if (size >= TKeptBlocks::kKeepFrom) {
    const std::lock_guard<std::mutex> lock(kept_lock);
    if (kept.Keep(block, size)) return;
  }
  std::free(block);
}

void BeginRun() {
  spare.Open();
  const std::lock_guard<std::mutex> lock(kept_lock);
  kept.BeginRun();
}

void EndRun() {
  std::free(spare.Close());
  const std::lock_guard<std::mutex> lock(kept_lock);
  while (void* block = kept.TakeStale()) std::free(block);
}

void ReleaseKept() {
  std::free(spare.Close());
  FreeKept();
}

}  // namespace lintavor::heap_backend
