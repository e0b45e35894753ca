// Large blocks that the module's runs release, kept for the next run to take again instead
// of going back to the platform's heap at once. Where that heap gives every large block
// fresh pages of its own (Windows' process heap, the C library's on Linux), each page of a run's
// tables and copies is otherwise faulted in and zeroed anew on every run. Only the bookkeeping
// lives here: the backend that keeps blocks measures them and releases what this hands back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lintavor {

class TKeptBlocks {
 public:
  // Smaller blocks are left to the platform's heap, which reuses them itself. Windows'
  // process heap (and Wine's) gives a block of its own pages from about half a megabyte
  // and decommits the released pages at its end past 64 KB, so a run's tables of a quarter
  // to one megabyte (those of a mesh of 60 000 to 250 000 triangles) were fresh pages on
  // every run there; the C library on Linux reuses them itself.
#ifdef _WIN32
  static constexpr std::size_t kKeepFrom = std::size_t{256} << 10;
#else
  static constexpr std::size_t kKeepFrom = std::size_t{1} << 20;
#endif
  static constexpr int kCapacity = 16;

  // Keeps block, of size bytes: true when it is kept, false when it is too small, the table
  // is full or no run has begun yet (a program that marks no runs keeps nothing).
  bool Keep(void* block, std::size_t size);

  // Takes out the smallest kept block of n to n + n / 8 bytes, or gives null; the block
  // then holds whatever it held.
  void* Take(std::size_t n);

  // A run begins: what is kept now, and what it releases, is what it may take again.
  void BeginRun() { ++run_; }

  // Takes out a block kept before the current run began, or gives null: at the end of a
  // run, one of the blocks it did not take again.
  void* TakeStale();

  // Takes out any kept block, or gives null.
  void* TakeAny();

  int Count() const { return count_; }

 private:
  struct TEntry {
    void* Block;
    std::size_t Size;
    std::uint32_t Run;  // the run under way, or the last one, when it was kept
  };
  void* Remove(int i);

  TEntry entries_[kCapacity] = {};
  int count_ = 0;
  std::uint32_t run_ = 0;  // runs begun
};

}  // namespace lintavor
