// Per-vertex normals for lighting a mesh that has none: each vertex gets the sum of the
// normals of the triangles around it, weighted by their area, normalised.
#pragma once

#include <vector>

#include "host/mesh.h"

namespace orvu {

// One normal per vertex; a vertex on no triangle (or only on degenerate ones) gets 0 0 1.
std::vector<TVertex> ComputeVertexNormals(const Mesh& mesh);

}  // namespace orvu
