// Middle-sized blocks that a module run, or the release of its output, hands back, parked
// for the next requests of about their size instead of going back to the platform's heap.
// Windows' process heap decommits the released pages at its end past 64 KB, so a run's
// strip lists, the output that the host releases after it, were fresh pages on every run,
// each faulted in and zeroed on first touch. Parked, the next run's lists land in the same
// pages: a strip's list cut to its length moves into a parked block of its size, and the
// step-sized block it leaves is parked for the next strip's request. The bookkeeping lives
// in the parked blocks themselves, guarded by a flag of its own rather than a system lock
// (each strip asks here once or twice, and a system lock's call cost under Wine about as
// much as the heap's own); the backend measures blocks and releases what this hands back.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "mesh/flag_hold.h"
#include "mesh/kept_blocks.h"

namespace lintavor {

class TParkedBlocks {
 public:
  // Smaller blocks are cheap for the heap to split and few pages in all; larger ones are
  // kept blocks' concern.
  static constexpr std::size_t kParkFrom = std::size_t{4} << 10;
  static constexpr std::size_t kParkBelow = TKeptBlocks::kKeepFrom;
  // Bounds the memory held between runs, and the walk at a run's end.
  static constexpr int kCapacity = 4096;

  // Whether a block or request of size bytes is of the sizes parked here.
  static constexpr bool Parks(std::size_t size) { return size >= kParkFrom && size < kParkBelow; }

  // Parks block, of size bytes, whose bytes it may overwrite: true when it is parked; false
  // when it is not of the sizes parked, the table is full, no run has begun yet or another
  // thread is inside.
  bool Park(void* block, std::size_t size);

  // Takes out a parked block of n to n + n / 4 bytes, or gives null (also while another
  // thread is inside).
  void* Take(std::size_t n);

  // A run begins: what is parked now, and what it releases, is what it may take again.
  void BeginRun();

  // Calls release(block) for every block parked before the current run began and takes
  // it out: at the end of a run, the blocks it did not take again. Waits for a thread
  // inside.
  template <class Release>
  void ReleaseStale(const Release& release) {
    const TFlagHold hold(busy_);
    for (TNode*& head : heads_) {
      for (TNode** link = &head; *link != nullptr;) {
        TNode* node = *link;
        if (node->Run == run_) {
          link = &node->Next;
          continue;
        }
        *link = node->Next;
        count_.fetch_sub(1, std::memory_order_relaxed);
        release(static_cast<void*>(node));
      }
    }
  }

  // Takes out any parked block, or gives null; waits for a thread inside.
  void* TakeAny();

  int Count() const { return count_.load(std::memory_order_relaxed); }

 private:
  // Written over the first bytes of a parked block.
  struct TNode {
    TNode* Next;
    std::size_t Size;
    std::uint32_t Run;  // the run under way, or the last one, when it was parked
  };
  static_assert(sizeof(TNode) <= kParkFrom);

  // Eight classes per doubling of the size: a class's sizes lie within an eighth of its
  // smallest.
  static constexpr int kPerDoubling = 8;
  static_assert(std::has_single_bit(kParkFrom) && std::has_single_bit(kParkBelow));
  static constexpr int kClasses =
      static_cast<int>(std::bit_width(kParkBelow) - std::bit_width(kParkFrom)) * kPerDoubling;
  static int ClassOf(std::size_t size);
  // Takes out the first of at most kLooks blocks of class c of n to most bytes, or null.
  static constexpr int kLooks = 8;
  void* TakeFrom(int c, std::size_t n, std::size_t most);
  void* Unlink(TNode** link);

  // Guards every field below; count_ is also read without it, as a hint.
  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
  TNode* heads_[kClasses] = {};
  std::atomic<int> count_{0};
  std::uint32_t run_ = 0;  // runs begun
};

}  // namespace lintavor
