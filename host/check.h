// Whether the strips of a module's output reproduce the input's triangles: every
// non-degenerate input triangle exactly once, with its winding (a triangle may start at any
// of its corners). Degenerate input triangles cannot appear in a strip and are not counted.
#pragma once

#include <cstdint>
#include <string>

#include "host/mesh.h"

namespace orvu {

struct CheckResult {
  bool ok = false;
  std::string mismatch;            // the first mismatch found, when !ok
  std::int64_t degenerate = 0;     // input triangles left out of the comparison
};

CheckResult CheckStrips(const Mesh& input, const Mesh& output);

}  // namespace orvu
