// The refusal of a size that the tables cannot hold: a dynamic array's length out of range,
// or more triangles than the engine takes. It is a range error like the others, so that
// the module's guards treat it as before, and a type of its own, so that the C library can
// tell it from the other refusals and report it as a size.
#pragma once

#include <stdexcept>

namespace lintavor {

class TSizeRefusal : public std::range_error {
 public:
  using std::range_error::range_error;
};

}  // namespace lintavor
