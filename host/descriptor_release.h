// The host's share in releasing a module's descriptor list, on every platform: the list
// goes back through the library's Free_DLL_Descr, after which the host releases the two
// blocks the library leaves to it: each module's Inputs' Types array and the TDLLDescr
// record itself.
#pragma once

#include "module/Orvu_Include.h"

namespace orvu {

// Releases list as the host does. A list without Modules, Inputs or Outputs is left
// allocated, since Free_DLL_Descr walks them all and would crash on it.
void ReleaseDescriptorList(lintavor::TDLLDescr* list, lintavor::FreeDllDescrFn free_list);

}  // namespace orvu
