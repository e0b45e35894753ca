// The descriptor list by which the library tells the host which modules it offers.
#pragma once

#include "module/Orvu_Include.h"

namespace lintavor {

// A new list on the shared heap: one module "Lintavor" with prefix "Lintavor", one input
// and one output entry of code 23, Detail null. When the heap runs out, releases what it
// had allocated and throws std::bad_alloc.
TDLLDescr* NewDescriptorList();

// Releases, for each module, every output entry's Detail, the output Types, the Inputs and
// Outputs records, Prefix and Name, then the Modules array. The host releases the rest:
// each input list's Types and the TDLLDescr record itself. Null is ignored.
void ReleaseDescriptorList(TDLLDescr* list) noexcept;

}  // namespace lintavor
