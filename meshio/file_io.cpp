/*
 * Brings a file's bytes into memory, by mapping or by reading. FileBytes maps a regular file that
 * is not empty and watches the mapping for a file cut short; other input goes through
 * ReadWholeFile, which reads chunks until the end. Either way view_ points at storage the object
 * owns, so views must not outlive it.
 */
#include "meshio/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "meshio/error.h"
#include "meshio/mapping_guard.h"

namespace meshio {
namespace {

constexpr std::size_t kChunk = 1u << 20;

[[noreturn]] void SystemError(const std::string& path, const char* what) {
  throw Error(path + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

std::string ReadWholeFile(const std::string& path, const Progress& progress) {
  const bool is_stdin = path == "-";
  const int fd = is_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) SystemError(path, "cannot open");
  std::string bytes;
  struct stat st {};
  // Opening a folder for reading succeeds on Linux, so it is refused here by name.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw Error(path + ": a folder, not a mesh file");
  }
  // Only a regular file's size is its length (a folder's or a device's end is no measure).
  const off_t size = S_ISREG(st.st_mode) ? st.st_size : -1;
  // The size only saves reallocations; the loop reads to the real end, even if the file has grown
  // since.
  if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
  const std::uint64_t total = size > 0 ? static_cast<std::uint64_t>(size) : 0;
  const std::string stage = "reading " + path;
  if (progress) progress(stage, 0, total);
  std::string chunk(kChunk, '\0');
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0) {
      // A signal came before any byte was read, so the read is simply repeated.
      if (errno == EINTR) continue;
      // close may overwrite errno, which SystemError still has to report.
      const int saved = errno;
      if (!is_stdin) ::close(fd);
      errno = saved;
      SystemError(path, "cannot read");
    }
    if (got == 0) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(got));
    if (progress) progress(stage, bytes.size(), total);
  }
  if (!is_stdin) ::close(fd);
  return bytes;
}

FileBytes::FileBytes(const std::string& path, const Progress& progress) {
  if (path != "-") {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) SystemError(path, "cannot open");
    struct stat st {};
    // mmap refuses a length of zero, so empty files take the reading path below.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      mapped_ = static_cast<std::size_t>(st.st_size);
      // Populated at once: the reader goes through every page, and faulting them in one
      // call is cheaper than one fault at a time.
      void* map = ::mmap(nullptr, mapped_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      // The mapping stays valid without its descriptor, which can be closed whether or not mmap
      // succeeded.
      const int saved = errno;
      ::close(fd);
      errno = saved;
      if (map == MAP_FAILED) SystemError(path, "cannot map");
      map_ = map;
      watch_ = WatchMapping(map_, mapped_);
      view_ = std::string_view(static_cast<const char*>(map_), mapped_);
      return;
    }
    ::close(fd);
  }
  read_ = ReadWholeFile(path, progress);
  view_ = read_;
}

FileBytes::~FileBytes() {
  // The watch ends before the unmapping, while the address range still belongs to this object.
  UnwatchMapping(watch_);
  if (map_ != nullptr) ::munmap(map_, mapped_);
}

bool FileBytes::changed() const { return MappingChanged(watch_); }

}  // namespace meshio
