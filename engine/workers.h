// Worker threads for the phases of a run whose result does not depend on how their work is
// split: each part writes what no other part reads or writes. Every worker is started and
// joined inside one call, so no thread outlives it; a worker that cannot be started leaves
// its part to the calling thread. Parts never allocate from the shared heap.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/worker_wait.h"
#include "mesh/dyn_array.h"

namespace lintavor {

// The most parts a phase is split into, and the most threads used when the environment
// does not say.
constexpr int kMaxParts = 16;
constexpr int kDefaultMaxThreads = 8;

// The machine's hardware threads, at most kDefaultMaxThreads (1 when it does not say).
int DefaultThreads();

// The threads a module run may use: LINTAVOR_THREADS from the environment when it holds a
// number of 1 or more (1: no workers; at most kMaxParts), else DefaultThreads().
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

// The worker threads of one call: started when a phase first splits its work, and joined
// when the object goes, so that every phase of the call shares them. The calling thread
// starts one worker, which starts the others while the calling thread works on the first
// parts (a thread start costs about a millisecond under Wine). A worker that cannot be
// started leaves the parts to the others and the calling thread.
class TWorkers {
 public:
  // Up to threads threads in all, the calling thread one of them (at most kMaxParts).
  explicit TWorkers(int threads) : threads_(std::clamp(threads, 1, kMaxParts)) {}
  ~TWorkers();
  TWorkers(const TWorkers&) = delete;
  TWorkers& operator=(const TWorkers&) = delete;

  int Threads() const { return threads_; }

  // Runs body(p) for every part p of parts and returns when all are done. Each thread takes
  // the next part not yet taken, so that a thread the system holds back delays only the
  // part it holds. body must not throw.
  template <class Body>
  void Run(int parts, const Body& body) {
    if (parts <= 1 || threads_ <= 1) {
      for (int p = 0; p < parts; ++p) body(p);
      return;
    }
    Start(std::min(threads_, parts) - 1);
    Post(parts, &body, [](const void* b, int p) { (*static_cast<const Body*>(b))(p); });
  }

  // Lets the workers end now, while the calling thread goes on alone; the destructor still
  // joins them, and a later Run starts workers again.
  void Dismiss();

 private:
  using TCall = void (*)(const void* body, int part);
  // Asks for wanted workers, starting the first one when none runs.
  void Start(int wanted);
  // Hands the job to the workers, takes parts itself and waits until no worker is in it.
  void Post(int parts, const void* body, TCall call);
  void TakeParts();
  // Worker index's loop; the first worker also starts the others.
  void Serve(int index);
  // Run by the first worker, held holding lock_: starts workers until there are wanted_.
  void StartOthers(std::unique_lock<TWaitLock>& held);
  // Ends every worker and joins it; the object is then as new.
  void JoinAll();

  const int threads_;
  std::thread workers_[kMaxParts];
  TWaitLock lock_;
  TWaitSignal wake_;       // a job posted, workers wanted, or the end
  TWaitSignal idle_;       // inside_ fell to 0, or the first worker stopped starting others
  int started_ = 0;        // entries of workers_ holding a thread
  int wanted_ = 0;         // workers asked for; lowered to started_ when a start fails
  bool starting_ = false;  // the first worker is starting others
  bool stop_ = false;
  unsigned generation_ = 0;  // one more for every job posted
  int inside_ = 0;           // workers taking parts of the job
  const void* body_ = nullptr;
  TCall call_ = nullptr;
  int parts_ = 0;
  std::atomic<int> next_{0};
};

// The workers a phase runs on: those that shared points to, or else workers of the phase's
// own, made for threads threads, that shared points to until the phase ends; so the phases
// a run calls share the run's workers, and a phase called by itself has its own.
class TWorkersScope {
 public:
  TWorkersScope(TWorkers*& shared, int threads)
      : shared_(shared), outer_(shared), own_(outer_ == nullptr ? threads : 1) {
    if (outer_ == nullptr) shared_ = &own_;
  }
  // The phases called within the scope run on given, the workers of the caller's call.
  TWorkersScope(TWorkers*& shared, TWorkers& given) : shared_(shared), outer_(shared), own_(1) {
    shared_ = &given;
  }
  ~TWorkersScope() { shared_ = outer_; }
  TWorkersScope(const TWorkersScope&) = delete;
  TWorkersScope& operator=(const TWorkersScope&) = delete;
  TWorkers& Get() const { return *shared_; }

 private:
  TWorkers*& shared_;
  TWorkers* const outer_;
  TWorkers own_;
};

// memcpy of bytes bytes in parts of at least a megabyte on the workers' threads: the first
// touch of a fresh block, where the kernel sets up its pages, then runs on several cores.
void CopyInParts(void* dst, const void* src, std::size_t bytes, TWorkers& workers);

// CopyFirst (dyn_array.h) for elements without references, the bytes copied by CopyInParts;
// the array is made on the calling thread.
template <class E>
void CopyFirstInParts(Unaligned<E*>& field, const E* src, std::int64_t n, TWorkers& workers) {
  const std::int64_t k = n <= 0 ? 0 : std::min<std::int64_t>(n, Length(src));
  Drop(field);
  if (k == 0) return;
  SetLengthForOverwrite(field, k);
  CopyInParts(field.get(), src, static_cast<std::size_t>(k) * sizeof(E), workers);
}

}  // namespace lintavor
