#include "host/worker_processes.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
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

void Spawn(const std::vector<std::string>& command, std::size_t index, Running& r) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0)
    throw Error(std::string("cannot make a pipe: ") + std::strerror(errno));
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    throw Error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Signals wait while the worker starts and is listed, so that a signal ends every worker
  // it started; the worker itself starts with the mask orvu had.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &old);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigmask(&attributes, &old);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int failed = ::posix_spawn(&r.pid, argv[0], &actions, &attributes, argv.data(), environ);
  r.slot = -1;
  if (failed == 0) {
    try {
      r.slot = EndOnSignal(r.pid);
    } catch (...) {
      ::kill(r.pid, SIGTERM);
      ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
      throw;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  r.index = index;
  r.fds[0] = out[0];
  r.fds[1] = err[0];
  r.result = {};
  r.start = Clock::now();
  if (failed != 0) {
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
  while (next < commands.size() || !running.empty()) {
    while (next < commands.size() && static_cast<int>(running.size()) < parallel) {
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
