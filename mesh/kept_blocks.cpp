#include "mesh/kept_blocks.h"

namespace lintavor {

bool TKeptBlocks::Keep(void* block, std::size_t size) {
  if (run_ == 0 || size < kKeepFrom || count_ == kCapacity) return false;
  entries_[count_++] = TEntry{block, size, run_};
  return true;
}

void* TKeptBlocks::Take(std::size_t n) {
  if (n < kKeepFrom) return nullptr;
  // A request a little smaller than a block takes it whole: a mesh run again after a small
  // change has tables of nearly the same sizes. More slack would hold memory idle.
  const std::size_t most = n + n / 8;
  int best = -1;
  for (int i = 0; i < count_; ++i) {
    const std::size_t size = entries_[i].Size;
    if (size >= n && size <= most && (best < 0 || size < entries_[best].Size)) best = i;
  }
  return best < 0 ? nullptr : Remove(best);
}

void* TKeptBlocks::TakeStale() {
  for (int i = 0; i < count_; ++i) {
    if (entries_[i].Run != run_) return Remove(i);
  }
  return nullptr;
}

void* TKeptBlocks::TakeAny() { return count_ == 0 ? nullptr : Remove(count_ - 1); }

void* TKeptBlocks::Remove(int i) {
  void* block = entries_[i].Block;
  entries_[i] = entries_[--count_];
  return block;
}

}  // namespace lintavor
