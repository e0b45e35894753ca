// One block of a middle size kept between a cut and the next request it fits. A strip's
// vertex list is requested at a fixed step and cut to its length when the strip ends; a
// short strip's cut, which would leave most of the block unused, moves the entries into a
// block of their own size instead, and the step-sized block waits here for the next
// strip. Each strip then costs the heap one small request rather than a large request and
// a split, and the large block's pages stay the same ones from strip to strip. The
// backend measures blocks, makes the block a cut moves into and releases what this hands
// back.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>

#include "mesh/flag_hold.h"
#include "mesh/kept_blocks.h"

namespace lintavor {

class TSpareBlock {
 public:
  // Smaller blocks are cheap for the heap to split; larger ones are kept blocks' concern.
  static constexpr std::size_t kSpareFrom = std::size_t{4} << 10;
  static constexpr std::size_t kSpareBelow = TKeptBlocks::kKeepFrom;

  // Longer cuts stay where they are: copying them costs more than the heap's own cut. A
  // cut that moves thus frees most of its block.
  static constexpr std::size_t kMoveAtMost = std::size_t{1} << 10;
  static_assert(kSpareFrom >= 4 * kMoveAtMost);

  // Whether a cut of a block of size bytes to n bytes should move to a block of n bytes and
  // leave the block spare: its size is a middle one and the cut keeps at most kMoveAtMost.
  static constexpr bool MovesOnCut(std::size_t size, std::size_t n) {
    return size >= kSpareFrom && size < kSpareBelow && n <= kMoveAtMost;
  }

  // The cut of block, of size bytes, to n bytes: while a run is open, no block is held and
  // MovesOnCut, the first n bytes move into allocate(n) and block is kept; gives the moved
  // block, or null when the cut is to be made in place (block untouched, nothing kept).
  template <class Allocate>
  void* Cut(void* block, std::size_t size, std::size_t n, const Allocate& allocate) {
    if (!MovesOnCut(size, n)) return nullptr;
    const TFlagTryHold hold(busy_);
    if (!hold.Held() || !open_ || block_ != nullptr) return nullptr;
    void* moved = allocate(n);
    if (moved == nullptr) return nullptr;
    std::memcpy(moved, block, n);
    block_ = block;
    size_ = size;
    return moved;
  }

  // A run begins: from now on a block may be kept.
  void Open();

  // The run ends: keeps nothing more and gives the block held, or null, to be released.
  void* Close();

  // Takes out the block held when it has n to 2 * n bytes, or gives null (it stays).
  void* Take(std::size_t n);

 private:
  // Guards every field below.
  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  bool open_ = false;
  void* block_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace lintavor
