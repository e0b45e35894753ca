// orvu's mesh is the mesh files' own (meshio/mesh.h): the readers fill it, the writers, the
// check and the renderer read it, and it is turned into the shared record only to cross
// into the module (mesh_record.h).
#pragma once

#include "meshio/mesh.h"

namespace orvu {

using meshio::Mesh;
using meshio::Strip;
using TTriangle = meshio::Triangle;
using TVertex = meshio::Vertex;

}  // namespace orvu
