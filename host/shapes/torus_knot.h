// A bumpy (2, 3) torus knot: a closed tube of segments x sides vertices wound around a
// trefoil, 2 x segments x sides triangles, with per-vertex normals. It is the mesh orvu
// ships with and the benchmark's large mesh.
#pragma once

#include "host/mesh.h"

namespace orvu {

// segments along the knot and sides around the tube, each at least 3.
Mesh MakeTorusKnot(int segments, int sides);

}  // namespace orvu
