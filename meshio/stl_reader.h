// STL in, binary or ASCII, told apart by the size: a file of exactly 84 + 50 n bytes whose
// header counts n triangles is binary, whatever its first word. STL repeats each corner
// position, so equal positions (compared as floats, -0 as +0) are welded into one vertex,
// numbered in the order of first use. Degenerate triangles are kept; NaN positions and
// facets without exactly three vertices are refused.
#pragma once

#include <string>
#include <string_view>

#include "meshio/mesh.h"
#include "meshio/progress_report.h"

namespace meshio {

// Parses bytes, the whole file. Throws Error naming the file (and the line for ASCII).
Mesh ReadStl(std::string_view bytes, const std::string& file, const Progress& progress = {});

}  // namespace meshio
