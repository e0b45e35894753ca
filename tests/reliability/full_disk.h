// A small file system of the test's own that it can fill: a tmpfs mounted over a folder
// inside a mount namespace of the test process, so that the mount is seen by the test and
// the programs it starts and goes away with the process whatever becomes of the test.
#pragma once

#include <cstdint>
#include <string>

namespace orvu_test {

class FullDisk {
 public:
  // Mounts a tmpfs of size bytes over folder (which must exist). On failure, mounted()
  // is false and why() says what was not permitted.
  FullDisk(const std::string& folder, std::int64_t size);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& folder() const { return folder_; }

  // Fills the disk with the file `filler` until a write fails for want of space, then
  // gives back about free_bytes of it. Returns the bytes left free as the system counts them.
  std::int64_t Fill(std::int64_t free_bytes);

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace orvu_test
