// The host's own copy of a mesh: plain arrays that the readers fill, the writers, the check
// and the renderer read, and that is turned into the shared record only to cross into the
// module (mesh_record.h).
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/Deklarace.h"

namespace orvu {

using lintavor::TTriangle;
using lintavor::TVertex;

struct Strip {
  std::vector<std::int32_t> indices;  // vertex indices in strip order
  float color[4] = {0, 0, 0, 0};
};

struct Mesh {
  std::vector<TVertex> vertices;
  std::vector<TVertex> normals;  // empty, or one per vertex
  std::vector<TTriangle> triangles;
  std::vector<Strip> strips;
};

}  // namespace orvu
