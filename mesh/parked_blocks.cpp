#include "mesh/parked_blocks.h"

#include <algorithm>
#include <bit>
#include <new>

namespace lintavor {

int TParkedBlocks::ClassOf(std::size_t size) {
  constexpr int kFromBits = std::bit_width(kParkFrom) - 1;
  static_assert(std::size_t{1} << kFromBits == kParkFrom && kParkFrom >= kPerDoubling);
  const std::size_t clamped = std::clamp(size, kParkFrom, kParkBelow - 1);
  const int doubling = static_cast<int>(std::bit_width(clamped)) - 1 - kFromBits;
  // The three bits below the leading one.
  const auto eighth = static_cast<int>((clamped >> (doubling + kFromBits - 3)) & 7);
  return doubling * kPerDoubling + eighth;
}

void TParkedBlocks::BeginRun() {
  const TFlagHold hold(busy_);
  ++run_;
}

bool TParkedBlocks::Park(void* block, std::size_t size) {
  if (!Parks(size)) return false;
  const TFlagTryHold hold(busy_);
  if (!hold.Held() || run_ == 0 || Count() == kCapacity) return false;
  TNode*& head = heads_[ClassOf(size)];
  head = new (block) TNode{head, size, run_};
  count_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void* TParkedBlocks::Take(std::size_t n) {
  if (!Parks(n) || Count() == 0) return nullptr;
  const TFlagTryHold hold(busy_);
  if (!hold.Held()) return nullptr;
  // A request a little smaller than a block takes it whole: a strip's list of nearly the
  // same length as one of the run before. More slack would hold memory idle.
  const std::size_t most = n + n / 4;
  const int first = ClassOf(n);
  const int last = ClassOf(most);
  // Every block of the classes between fits.
  for (int c = first + 1; c < last; ++c) {
    if (heads_[c] != nullptr) return Unlink(&heads_[c]);
  }
  if (void* block = TakeFrom(first, n, most)) return block;
  return last == first ? nullptr : TakeFrom(last, n, most);
}

void* TParkedBlocks::TakeFrom(int c, std::size_t n, std::size_t most) {
  TNode** link = &heads_[c];
  for (int look = 0; look < kLooks && *link != nullptr; ++look, link = &(*link)->Next) {
    if ((*link)->Size >= n && (*link)->Size <= most) return Unlink(link);
  }
  return nullptr;
}

void* TParkedBlocks::TakeAny() {
  const TFlagHold hold(busy_);
  for (TNode*& head : heads_) {
    if (head != nullptr) return Unlink(&head);
  }
  return nullptr;
}

void* TParkedBlocks::Unlink(TNode** link) {
  TNode* node = *link;
  *link = node->Next;
  count_.fetch_sub(1, std::memory_order_relaxed);
  return node;
}

}  // namespace lintavor
