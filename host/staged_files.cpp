#include "host/staged_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/error.h"
#include "host/interrupt.h"
#include "host/progress.h"

namespace orvu {
namespace {

constexpr std::size_t kChunk = 1u << 20;

[[noreturn]] void SystemError(const std::string& path, const char* what) {
  throw Error(path + ": " + what + ": " + std::strerror(errno));
}

void WriteAll(int fd, const std::string& bytes, const std::string& path) {
  ProgressBar bar("writing " + path, bytes.size());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t n = std::min(kChunk, bytes.size() - done);
    const ssize_t wrote = ::write(fd, bytes.data() + done, n);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      SystemError(path, "cannot write");
    }
    done += static_cast<std::size_t>(wrote);
    bar.Update(done);
  }
}

}  // namespace

std::string LinkTarget(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p = path;
  std::error_code ec;
  // As many links as the system itself follows before it reports a loop.
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++links) {
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) break;
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  return p.string();
}

StagedFiles::~StagedFiles() {
  for (const Staged& f : files_) {
    if (f.temp.empty()) continue;
    ::unlink(f.temp.c_str());
    if (f.slot >= 0) ForgetOnSignal(f.slot);
  }
}

void StagedFiles::Add(const std::string& path, const std::string& bytes) {
  if (path == "-") {
    stdout_ += bytes;
    to_stdout_ = true;
    return;
  }
  // Through a link to the file it names, which the rename then replaces.
  const std::string target = LinkTarget(path);
  Staged& f = files_.emplace_back(Staged{target, target + ".XXXXXX", -1});
  // Blocked while the temporary is made and listed, so that a signal never misses it.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &old);
  const int fd = ::mkstemp(f.temp.data());
  const int saved = errno;
  if (fd >= 0) {
    try {
      f.slot = RemoveOnSignal(f.temp.c_str());
    } catch (...) {
      ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
      ::close(fd);
      throw;  // the destructor removes the temporary
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (fd < 0) {
    files_.pop_back();
    errno = saved;
    SystemError(path, "cannot create a temporary file beside it");
  }
  try {
    WriteAll(fd, bytes, path);
    // mkstemp makes the file private; give it the mode a plain new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0666 & ~mask) != 0 || ::fsync(fd) != 0) SystemError(path, "cannot write");
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) SystemError(path, "cannot write");
}

void StagedFiles::Commit() {
  if (to_stdout_) {
    WriteAll(STDOUT_FILENO, stdout_, "standard output");
    to_stdout_ = false;
  }
  for (Staged& f : files_) {
    if (std::rename(f.temp.c_str(), f.path.c_str()) != 0) SystemError(f.path, "cannot replace");
    ForgetOnSignal(f.slot);
    f.temp.clear();
  }
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  StagedFiles files;
  files.Add(path, bytes);
  files.Commit();
}

}  // namespace orvu
