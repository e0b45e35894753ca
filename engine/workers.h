// Worker threads for the phases of a run whose result does not depend on how their work is
// split: each part writes what no other part reads or writes. Every worker is started and
// joined inside one call, so no thread outlives it; a worker that cannot be started leaves
// its part to the calling thread. Parts never allocate from the shared heap.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>

#include "mesh/dyn_array.h"

namespace lintavor {

// The most parts a phase is split into, and the most threads used when the environment
// does not say.
constexpr int kMaxParts = 16;
constexpr int kDefaultMaxThreads = 8;

// The threads a run may use: LINTAVOR_THREADS from the environment when it holds a number
// of 1 or more (1: no workers; at most kMaxParts), else the machine's hardware threads, at
// most kDefaultMaxThreads.
int ThreadBudget();

// How many parts work units are split into: one per min_part units, at least 1 and at most
// max_parts (and kMaxParts). A phase whose work does not grow with its parts takes two per
// thread, so that the threads share them out evenly however the system runs them.
int PartsFor(int max_parts, std::int64_t work, std::int64_t min_part);

// Part p of parts of [0, n): [First, Last), the parts in order and of sizes within one.
struct TSlice {
  std::int64_t First;
  std::int64_t Last;
};
constexpr TSlice Slice(std::int64_t n, int p, int parts) {
  return TSlice{n * p / parts, n * (p + 1) / parts};
}

// Runs body(p) for every part p of parts on up to threads threads, the calling thread one
// of them, and returns when all are done. Each thread takes the next part not yet taken, so
// that a thread the system holds back delays only the part it holds, and the parts of a
// worker that cannot be started go to the others. body must not throw.
template <class Body>
void RunParts(int parts, int threads, const Body& body) {
  std::atomic<int> next{0};
  const auto take_parts = [&]() noexcept {
    for (int p = next.fetch_add(1); p < parts; p = next.fetch_add(1)) body(p);
  };
  std::thread workers[kMaxParts];
  const int started_max = std::min({threads, parts, kMaxParts}) - 1;
  int started = 0;
  for (; started < started_max; ++started) {
    try {
      workers[started] = std::thread(take_parts);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  take_parts();
  for (int w = 0; w < started; ++w) workers[w].join();
}

// memcpy of bytes bytes in parts of at least a megabyte on up to threads threads: the first
// touch of a fresh block, where the kernel sets up its pages, then runs on several cores.
void CopyInParts(void* dst, const void* src, std::size_t bytes, int threads);

// CopyFirst (dyn_array.h) for elements without references, the bytes copied by CopyInParts;
// the array is made on the calling thread.
template <class E>
void CopyFirstInParts(Unaligned<E*>& field, const E* src, std::int64_t n, int threads) {
  const std::int64_t k = n <= 0 ? 0 : std::min<std::int64_t>(n, Length(src));
  Drop(field);
  if (k == 0) return;
  SetLengthForOverwrite(field, k);
  CopyInParts(field.get(), src, static_cast<std::size_t>(k) * sizeof(E), threads);
}

}  // namespace lintavor
