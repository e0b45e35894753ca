#include "host/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

#include "host/error.h"

namespace orvu {
namespace {

// SIGPIPE too: standard output is written while the temporaries wait to be renamed.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A slot below kFiles is a file's, the others a worker's (kFiles + its index).
constexpr int kFiles = 64;
constexpr int kWorkers = 1024;
std::atomic<const char*> files[kFiles];
std::atomic<pid_t> workers[kWorkers];
std::atomic<bool> deferred{false};
std::atomic<int> pending{0};

void OnSignal(int sig) {
  const int saved = errno;
  for (auto& f : files) {
    if (const char* path = f.load()) ::unlink(path);
  }
  for (auto& w : workers) {
    if (const pid_t pid = w.load(); pid > 0) ::kill(pid, sig);
  }
  if (deferred.load()) {  // the batch reaps the workers and reports
    pending.store(sig);
    errno = saved;
    return;
  }
  for (auto& w : workers) {
    if (const pid_t pid = w.load(); pid > 0) {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  errno = saved;
  // The handler was reset to the default on entry: the signal ends the process once the
  // handler returns.
  ::raise(sig);
}

// Once, before the first entry: a signal the process was started to ignore stays ignored.
void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int sig : kSignals) {
      struct sigaction old {};
      if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
      struct sigaction act {};
      act.sa_handler = OnSignal;
      sigfillset(&act.sa_mask);
      act.sa_flags = SA_RESETHAND | SA_RESTART;
      ::sigaction(sig, &act, nullptr);
    }
  });
}

template <typename T, int N>
int Take(std::atomic<T> (&table)[N], T value, const char* what) {
  Install();
  for (int i = 0; i < N; ++i) {
    T empty{};
    if (table[i].compare_exchange_strong(empty, value)) return i;
  }
  throw Error(std::string("cannot keep track of more than ") + std::to_string(N) + " " + what +
              " at once");
}

}  // namespace

int RemoveOnSignal(const char* path) { return Take(files, path, "files being written"); }

int EndOnSignal(pid_t pid) { return kFiles + Take(workers, pid, "workers"); }

void ForgetOnSignal(int slot) {
  if (slot < kFiles) {
    files[slot].store(nullptr);
  } else {
    workers[slot - kFiles].store(0);
  }
}

void DeferSignals() {
  Install();
  deferred.store(true);
}

int PendingSignal() { return pending.load(); }

void EndBySignal(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

}  // namespace orvu
