#include "host/worker_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/error.h"
#include "host/interrupt.h"

extern char** environ;

namespace orvu {
namespace {

using Clock = std::chrono::steady_clock;

struct Running {
  std::size_t index = 0;
  pid_t pid = -1;
  int fds[2] = {-1, -1};  // standard output and error, -1 once at their end
  WorkerResult result;
  Clock::time_point start;
  int slot = -1;  // its entry in the signal-time cleanup
};

// The child between fork and exec: only async-signal-safe calls. The worker gets SIGTERM
// when the batch ends, however it ends, even by SIGKILL; a batch that ended before the
// request was made is seen as a new parent, and the worker does not start.
[[noreturn]] void StartChild(char* const argv[], int out, int err, int report, pid_t batch,
                             const sigset_t& mask) {
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != batch) ::_exit(127);
  const int null = ::open("/dev/null", O_RDONLY);
  if (null < 0 || ::dup2(null, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 ||
      ::dup2(err, STDERR_FILENO) < 0) {
    const int e = errno;
    (void)!::write(report, &e, sizeof e);
    ::_exit(127);
  }
  // The batch's handlers would act on its own lists: the worker starts with the defaults,
  // as exec would give it, before any signal can reach it.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      struct sigaction plain {};
      plain.sa_handler = SIG_DFL;
      ::sigaction(sig, &plain, nullptr);
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  ::execve(argv[0], argv, environ);
  const int e = errno;
  (void)!::write(report, &e, sizeof e);
  ::_exit(127);
}

void ClosePair(int fds[2]) {
  ::close(fds[0]);
  ::close(fds[1]);
}

void Spawn(const std::vector<std::string>& command, std::size_t index, Running& r) {
  int out[2], err[2], report[2];
  if (::pipe2(out, O_CLOEXEC) != 0)
    throw Error(std::string("cannot make a pipe: ") + std::strerror(errno));
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ClosePair(out);
    throw Error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  if (::pipe2(report, O_CLOEXEC) != 0) {
    ClosePair(out);
    ClosePair(err);
    throw Error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t batch = ::getpid();
  // Signals wait while the worker starts and is listed, so that a signal ends every worker
  // it started; the worker itself starts with the mask orvu had.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &old);
  r.pid = ::fork();
  if (r.pid == 0) StartChild(argv.data(), out[1], err[1], report[1], batch, old);
  const int fork_errno = errno;
  r.slot = -1;
  if (r.pid > 0) {
    try {
      r.slot = EndOnSignal(r.pid);
    } catch (...) {
      ::kill(r.pid, SIGTERM);
      ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
      ClosePair(out);
      ClosePair(err);
      ClosePair(report);
      throw;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ::close(out[1]);
  ::close(err[1]);
  ::close(report[1]);
  // The report pipe closes at the exec; an errno on it is the child's failure to start.
  int failed = r.pid < 0 ? fork_errno : 0;
  if (r.pid > 0) {
    ssize_t got;
    while ((got = ::read(report[0], &failed, sizeof failed)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof failed)) failed = 0;
  }
  ::close(report[0]);
  r.index = index;
  r.fds[0] = out[0];
  r.fds[1] = err[0];
  r.result = {};
  r.start = Clock::now();
  if (failed != 0) {
    if (r.pid > 0) {
      ForgetOnSignal(r.slot);
      while (::waitpid(r.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
    r.pid = -1;
    r.result.err = std::string("cannot start ") + command[0] + ": " + std::strerror(failed);
  }
}

// Reads what is there; closes a pipe at its end.
void Drain(Running& r, int which) {
  char buffer[65536];
  const ssize_t got = ::read(r.fds[which], buffer, sizeof buffer);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    ::close(r.fds[which]);
    r.fds[which] = -1;
    return;
  }
  (which == 0 ? r.result.out : r.result.err).append(buffer, static_cast<std::size_t>(got));
}

void Reap(Running& r) {
  if (r.pid > 0) {
    ForgetOnSignal(r.slot);
    int status = 0;
    while (::waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) r.result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.result.signal = WTERMSIG(status);
  }
  r.result.seconds = std::chrono::duration<double>(Clock::now() - r.start).count();
}

}  // namespace

void RunWorkers(const std::vector<std::vector<std::string>>& commands, int parallel,
                const std::function<void(std::size_t, WorkerResult&)>& done,
                const std::function<void()>& tick) {
  std::vector<Running> running;
  std::size_t next = 0;
  auto last_tick = Clock::now();
  while ((next < commands.size() && PendingSignal() == 0) || !running.empty()) {
    // After a signal no new worker starts; those running were ended by it.
    while (next < commands.size() && static_cast<int>(running.size()) < parallel &&
           PendingSignal() == 0) {
      running.emplace_back();
      Spawn(commands[next], next, running.back());
      ++next;
    }
    std::vector<pollfd> polled;
    for (const Running& r : running) {
      for (const int fd : r.fds) {
        if (fd >= 0) polled.push_back({fd, POLLIN, 0});
      }
    }
    if (!polled.empty() && ::poll(polled.data(), polled.size(), 100) < 0 && errno != EINTR) {
      throw Error(std::string("cannot wait for the workers: ") + std::strerror(errno));
    }
    for (Running& r : running) {
      for (int which = 0; which < 2; ++which) {
        for (const pollfd& p : polled) {
          if (p.fd == r.fds[which] && p.revents != 0) {
            Drain(r, which);
            break;
          }
        }
      }
    }
    for (std::size_t i = 0; i < running.size();) {
      if (running[i].fds[0] >= 0 || running[i].fds[1] >= 0) {
        ++i;
        continue;
      }
      Reap(running[i]);
      done(running[i].index, running[i].result);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (Clock::now() - last_tick >= std::chrono::milliseconds(100)) {
      last_tick = Clock::now();
      tick();
    }
  }
}

}  // namespace orvu
