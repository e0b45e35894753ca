// OBJ out, for tools that cannot read strips: the vertices (and normals), then the
// triangles that the strips make, strip by strip, with the strips' winding.
#pragma once

#include <string>

#include "meshio/mesh.h"

namespace meshio {

// The bytes of the OBJ file.
std::string WriteObj(const Mesh& mesh);

}  // namespace meshio
