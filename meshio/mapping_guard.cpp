#include "meshio/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace meshio {
namespace {

// Fixed slots the handler reads without locks or allocation.
constexpr int kSlots = 64;
struct Watched {
  std::atomic<std::uintptr_t> begin{0}, end{0};
  std::atomic<bool> changed{false};
};
Watched watched[kSlots];
struct sigaction previous {};

void OnBusError(int sig, siginfo_t* info, void*) {
  const int saved = errno;
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Watched& w : watched) {
    const std::uintptr_t begin = w.begin.load(), end = w.end.load();
    if (begin == 0 || at < begin || at >= end) continue;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = at & ~(page - 1);
    // The faulting read is retried over these zeros when the handler returns.
    ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    w.changed.store(true);
    errno = saved;
    return;
  }
  // Not a watched mapping: the fault is retried under the handler that was there before.
  ::sigaction(sig, &previous, nullptr);
  errno = saved;
}

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction act {};
    act.sa_sigaction = OnBusError;
    act.sa_flags = SA_SIGINFO;
    sigemptyset(&act.sa_mask);
    ::sigaction(SIGBUS, &act, &previous);
  });
}

}  // namespace

int WatchMapping(const void* begin, std::size_t size) {
  Install();
  const auto from = reinterpret_cast<std::uintptr_t>(begin);
  for (int i = 0; i < kSlots; ++i) {
    std::uintptr_t empty = 0;
    if (watched[i].begin.compare_exchange_strong(empty, from)) {
      watched[i].changed.store(false);
      watched[i].end.store(from + size);
      return i;
    }
  }
  return -1;
}

bool MappingChanged(int slot) { return slot >= 0 && watched[slot].changed.load(); }

void UnwatchMapping(int slot) {
  if (slot < 0) return;
  watched[slot].end.store(0);
  watched[slot].begin.store(0);
}

}  // namespace meshio
