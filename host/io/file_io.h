// Whole files in and out. Readers parse a file held in memory, so that every count in a
// header can be checked against the real size first; writers fill a buffer that lands in
// place only complete, so that a failed run leaves nothing behind.
#pragma once

#include <string>
#include <string_view>

namespace orvu {

// The bytes of path ("-": standard input). Throws Error naming the file when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// A file's bytes for a reader: a regular file is mapped, so that the parse reads the page
// cache without a copy; anything else ("-" for standard input, pipes, devices) is read
// whole. Throws Error naming the file when it cannot be read.
class FileBytes {
 public:
  explicit FileBytes(const std::string& path);
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  std::string_view view() const { return view_; }

 private:
  std::string read_;
  void* map_ = nullptr;
  std::size_t mapped_ = 0;
  std::string_view view_;
};

// Writes bytes to path ("-": standard output) through a temporary file in the same folder
// that is renamed over path once complete. Throws Error; on failure path is untouched.
void WriteFileAtomically(const std::string& path, const std::string& bytes);

// The lower-case extension of path without the dot ("" when it has none).
std::string Extension(const std::string& path);

}  // namespace orvu
