/*
 * A single slot guarded by a flag: Cut in the header fills it, Take or Close empties it.
 */
#include "mesh/spare_block.h"

namespace lintavor {

void TSpareBlock::Open() {
  const TFlagHold hold(busy_);
  open_ = true;
}

void* TSpareBlock::Close() {
  const TFlagHold hold(busy_);
  open_ = false;
  void* block = block_;
  block_ = nullptr;
  size_ = 0;
  return block;
}

void* TSpareBlock::Take(std::size_t n) {
  if (n < kSpareFrom / 2 || n >= kSpareBelow) return nullptr;
  const TFlagTryHold hold(busy_);
  // A 6000-byte block serves requests of 3000 to 6000 bytes.
  if (!hold.Held() || block_ == nullptr || size_ < n || size_ / 2 > n) return nullptr;
  void* block = block_;
  block_ = nullptr;
  size_ = 0;
  return block;
}

}  // namespace lintavor
