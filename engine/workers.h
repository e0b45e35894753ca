// Worker threads for the phases of a run whose result does not depend on how their work is
// split: each part writes what no other part reads or writes. Every worker is started and
// joined inside one call, so no thread outlives it; a worker that cannot be started leaves
// its part to the calling thread. Parts never allocate from the shared heap.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// How many parts work units are split into on threads threads: one per min_part units, at
// least 1 and at most threads (and kMaxParts).
int PartsFor(int threads, std::int64_t work, std::int64_t min_part);

// Part p of parts of [0, n): [First, Last), the parts in order and of sizes within one.
struct TSlice {
  std::int64_t First;
  std::int64_t Last;
};
constexpr TSlice Slice(std::int64_t n, int p, int parts) {
  return TSlice{n * p / parts, n * (p + 1) / parts};
}

// Runs body(p) for every part p of parts, part 0 and every part whose worker could not be
// started on the calling thread, and returns when all are done. body must not throw.
template <class Body>
void RunParts(int parts, const Body& body) {
  std::thread workers[kMaxParts];
  bool started[kMaxParts] = {};
  for (int p = 1; p < parts; ++p) {
    try {
      workers[p] = std::thread([&body, p]() noexcept { body(p); });
      started[p] = true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
  }
  body(0);
  for (int p = 1; p < parts; ++p) {
    if (started[p]) {
      workers[p].join();
    } else {
      body(p);
    }
  }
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
