#include "api/threads.h"

#include <atomic>

#include "engine/workers.h"
#include "lintavor/lintavor.h"

namespace lintavor::api {
namespace {

// One int, so that a call never sees half of a change; nothing else is ordered by it.
std::atomic<int> thread_count{0};

}  // namespace

int CallThreads() {
  const int count = thread_count.load(std::memory_order_relaxed);
  return count <= 0 ? DefaultThreads() : std::min(count, kMaxParts);
}

}  // namespace lintavor::api

extern "C" void lintavor_set_threads(int count) {
  lintavor::api::thread_count.store(count, std::memory_order_relaxed);
}
