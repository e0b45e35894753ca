// OBJ in: v (x y z, further numbers such as w or colours ignored), vn and f (v, v/vt,
// v//vn, v/vt/vn corners, negative indices counting back from the last one read), faces
// fan-triangulated in file order. Per-vertex normals are kept when every vertex is given
// one by the faces that use it. Other statements (vt, g, o, s, usemtl, l, p, ...) and text
// after '#' are skipped.
#pragma once

#include <string>
#include <string_view>

#include "meshio/mesh.h"

namespace meshio {

// Parses bytes, the whole file. Throws Error "FILE: line N: ..." on any fault.
Mesh ReadObj(std::string_view bytes, const std::string& file);

}  // namespace meshio
