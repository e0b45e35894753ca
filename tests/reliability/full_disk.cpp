/*
 * Moves the process into its own mount namespace, mounts a size-limited tmpfs over a folder and
 * fills it with one file. The constructor records a failed step in why_, while Fill throws. Fill
 * does not look at mounted_, so callers check mounted() first or the underlying folder gets
 * filled.
 */
#include "tests/reliability/full_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orvu_test {
namespace {

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

FullDisk::FullDisk(const std::string& folder, std::int64_t size) : folder_(folder) {
  // Private propagation keeps the mount out of the namespace the test was started in.
  if (::unshare(CLONE_NEWNS) != 0) {
    why_ = Failed("cannot make a mount namespace of its own (unshare)");
    return;
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    why_ = Failed("cannot make the mounts private");
    return;
  }
  const std::string options = "size=" + std::to_string(size);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = Failed("cannot mount a tmpfs over " + folder);
    return;
  }
  mounted_ = true;
}

FullDisk::~FullDisk() {
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

std::int64_t FullDisk::Fill(std::int64_t free_bytes) {
  const std::string path = folder_ + "/filler";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(Failed("cannot create " + path));
  // Smaller and smaller writes take the last part-filled page too.
  const std::vector<char> chunk(1 << 16, 'f');
  std::int64_t written = 0;
  // Each ENOSPC halves the request, from 65536 down to 1 and then 0, which ends the loop. An
  // interrupted write is retried at the same size.
  for (std::size_t n = chunk.size(); n > 0;) {
    const ssize_t wrote = ::write(fd, chunk.data(), n);
    if (wrote > 0) {
      written += wrote;
    } else if (wrote < 0 && errno == ENOSPC) {
      n /= 2;
    } else if (wrote < 0 && errno != EINTR) {
      ::close(fd);
      throw std::runtime_error(Failed("cannot fill " + folder_));
    }
  }
  // With 1000000 bytes written and 16384 wanted free, the file is cut to 983616; if less was
  // written than is wanted, it is emptied. Zero leaves the disk full.
  if (free_bytes > 0 && ::ftruncate(fd, written > free_bytes ? written - free_bytes : 0) != 0) {
    ::close(fd);
    throw std::runtime_error(Failed("cannot shorten " + path));
  }
  ::close(fd);
  struct statvfs fs {};
  if (::statvfs(folder_.c_str(), &fs) != 0) throw std::runtime_error(Failed("statvfs " + folder_));
  // Space is counted in whole blocks, so this can differ from free_bytes.
  return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

}  // namespace orvu_test
