/*
 * Builds the message and throws it; a negative line is dropped like zero.
 */
#include "meshio/error.h"

namespace meshio {

void FileError(const std::string& file, long line, const std::string& what) {
  if (line > 0) throw Error(file + ": line " + std::to_string(line) + ": " + what);
  throw Error(file + ": " + what);
}

}  // namespace meshio
