// What the readers and writers throw: the message is the whole report (it names the file
// and, for text formats, the line), fit to show the user as it is.
#pragma once

#include <stdexcept>
#include <string>

namespace meshio {

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A fault in a mesh file: "FILE: line N: what" (line 0 leaves the line out).
[[noreturn]] void FileError(const std::string& file, long line, const std::string& what);

}  // namespace meshio
