// OFF in: the OFF header with any of its ST, C and N prefixes (COFF, NOFF, CNOFF, ...),
// comments (#) anywhere, vertex normals when the header has N, colours and texture
// coordinates skipped, faces fan-triangulated in file order with their colours skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "meshio/mesh.h"
#include "meshio/progress_report.h"

namespace meshio {

// Parses bytes, the whole file. Throws Error "FILE: line N: ..." on any fault; the counts
// of the header are checked against the file's size before anything is allocated. What
// follows the header's count of faces is left out, with a note in notes when given.
Mesh ReadOff(std::string_view bytes, const std::string& file, const Progress& progress = {},
             std::vector<std::string>* notes = nullptr);

}  // namespace meshio
