// PLY in: ASCII and binary of either byte order, any property types in any order.
// Reads vertex (x y z, and nx ny nz when all three are there), face (vertex_indices,
// fan-triangulated in file order) and tristrips (vertex_indices with -1 between strips, and
// strip_color with four floats per strip when present); other elements are skipped.
#pragma once

#include <string>
#include <string_view>

#include "meshio/mesh.h"
#include "meshio/progress_report.h"

namespace meshio {

// Parses bytes, the whole file; file names it in messages. Throws Error naming the file,
// and the line for ASCII files, on any fault. Counts are checked against the file's size
// before anything is allocated.
Mesh ReadPly(std::string_view bytes, const std::string& file, const Progress& progress = {});

}  // namespace meshio
