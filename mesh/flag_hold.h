// Scoped holds of an atomic flag, the guard of the heap's small block caches: each strip
// asks them once or twice, where a system lock's call would cost about what it saves.
#pragma once

#include <atomic>

namespace lintavor {

// Holds the flag for one scope, waiting while another thread holds it.
class TFlagHold {
 public:
  explicit TFlagHold(std::atomic_flag& flag) : flag_(flag) {
    while (flag.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~TFlagHold() { flag_.clear(std::memory_order_release); }
  TFlagHold(const TFlagHold&) = delete;
  TFlagHold& operator=(const TFlagHold&) = delete;

 private:
  std::atomic_flag& flag_;
};

// Holds the flag for one scope when no other thread does: Held() tells, and a caller that
// did not get it goes to the heap instead of waiting.
class TFlagTryHold {
 public:
  explicit TFlagTryHold(std::atomic_flag& flag)
      : flag_(flag), held_(!flag.test_and_set(std::memory_order_acquire)) {}
  ~TFlagTryHold() {
    if (held_) flag_.clear(std::memory_order_release);
  }
  TFlagTryHold(const TFlagTryHold&) = delete;
  TFlagTryHold& operator=(const TFlagTryHold&) = delete;
  bool Held() const { return held_; }

 private:
  std::atomic_flag& flag_;
  const bool held_;
};

}  // namespace lintavor
