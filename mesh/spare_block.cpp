/*
 * Passes a single block between threads under a spin flag: Cut stores it while open_ is set, Take
 * or Close empties it, and whoever receives it must release it.
 */
#include "mesh/spare_block.h"

namespace lintavor {
namespace {

// Opening and closing must not be skipped: they wait for a thread inside.
class THold {
 public:
  explicit THold(std::atomic_flag& flag) : flag_(flag) {
    while (flag.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~THold() { flag_.clear(std::memory_order_release); }
  THold(const THold&) = delete;
  THold& operator=(const THold&) = delete;

 private:
  std::atomic_flag& flag_;
};

}  // namespace

void TSpareBlock::Open() {
  const THold hold(busy_);
  open_ = true;
}

void* TSpareBlock::Close() {
  const THold hold(busy_);
  open_ = false;
  void* block = block_;
  block_ = nullptr;
  size_ = 0;
  return block;
}

void* TSpareBlock::Take(std::size_t n) {
  // A held block has at least 4096 bytes, so a request under 2048 would fail the half-size test
  // below anyway.
  if (n < kSpareFrom / 2 || n >= kSpareBelow) return nullptr;
  const TTryHold hold(busy_);
  if (!hold.Held() || block_ == nullptr || size_ < n || size_ / 2 > n) return nullptr;
  void* block = block_;
  block_ = nullptr;
  size_ = 0;
  return block;
}

}  // namespace lintavor
