// Failures that orvu reports to the user: the message is the whole report (it names the
// file and, for text formats, the line). main turns one into exit code 1.
#pragma once

#include <stdexcept>
#include <string>

namespace orvu {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A fault in a mesh file: "FILE: line N: what" (line 0 leaves the line out).
[[noreturn]] void FileError(const std::string& file, long line, const std::string& what);

}  // namespace orvu
