// OBJ in, through tinyobjloader with its triangulation off: vertices as listed, faces in
// file order, fan-triangulated here. Every index is checked here (the library only warns);
// per-vertex normals are kept when every vertex is given one by the faces that use it.
#pragma once

#include <string>
#include <string_view>

#include "host/mesh.h"

namespace orvu {

// Parses bytes, the whole file. Throws Error "FILE: line N: ..." on any fault.
Mesh ReadObj(std::string_view bytes, const std::string& file);

}  // namespace orvu
