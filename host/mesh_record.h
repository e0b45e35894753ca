// The host's mesh in and out of the shared record of data type 23 (TTriStrips), whose
// arrays are the runtime's dynamic arrays on the shared heap.
#pragma once

#include "host/mesh.h"
#include "mesh/Deklarace.h"

namespace orvu {

// A new record holding copies of the mesh's arrays; release it with ReleaseTriStrips.
// Throws std::bad_alloc when the shared heap fails.
lintavor::TTriStrips* ToSharedRecord(const Mesh& mesh);

// A copy of a record that a module returned. Throws Error when the record does not hold
// what its counts say (an array shorter than its count, an index outside the vertices).
Mesh FromSharedRecord(const lintavor::TTriStrips& record);

}  // namespace orvu
