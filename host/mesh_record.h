// The host's mesh in and out of the shared record of data type 23 (TTriStrips), whose
// arrays are the runtime's dynamic arrays on the shared heap.
#pragma once

#include "host/mesh.h"
#include "mesh/Deklarace.h"

namespace orvu {

// A new record holding copies of the mesh's arrays; release it with ReleaseTriStrips.
// Throws std::bad_alloc when the shared heap fails.
lintavor::TTriStrips* ToSharedRecord(const Mesh& mesh);

// ToSharedRecord for a mesh that is no longer needed as it is: each array is released as
// soon as it is copied, so that the mesh is held about once, not twice. mesh is left
// empty, also when this throws.
lintavor::TTriStrips* MoveToSharedRecord(Mesh& mesh);

// Whether two records hold the same vertices, normals and triangles, as counted.
bool SameVerticesAndTriangles(const lintavor::TTriStrips& a, const lintavor::TTriStrips& b);

// A copy of a record that a module returned. Throws Error when the record does not hold
// what its counts say (an array shorter than its count, an index outside the vertices).
Mesh FromSharedRecord(const lintavor::TTriStrips& record);

// FromSharedRecord without the check of the indices, for a record the host made itself.
Mesh CopyOfSharedRecord(const lintavor::TTriStrips& record);

}  // namespace orvu
