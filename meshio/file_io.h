// Whole files in: readers parse a file held in memory, so that every count in a header
// can be checked against the real size first.
#pragma once

#include <string>
#include <string_view>

#include "meshio/progress_report.h"

namespace meshio {

// The bytes of path ("-": standard input). Throws Error naming the file when it cannot be read;
// progress follows the bytes read.
std::string ReadWholeFile(const std::string& path, const Progress& progress = {});

// A file's bytes for a reader: a regular file is mapped, so that the parse reads the page
// cache without a copy; anything else ("-" for standard input, pipes, devices) is read
// whole. Throws Error naming the file when it cannot be read. Should the mapped file shrink
// while it is read, the bytes past its new end read as zeros and changed() says so.
class FileBytes {
 public:
  explicit FileBytes(const std::string& path, const Progress& progress = {});
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  std::string_view view() const { return view_; }
  // True when the mapped file was cut short while its bytes were read.
  bool changed() const;

 private:
  std::string read_;
  void* map_ = nullptr;
  std::size_t mapped_ = 0;
  int watch_ = -1;  // the mapping's slot in mapping_guard.h
  std::string_view view_;
};

}  // namespace meshio
