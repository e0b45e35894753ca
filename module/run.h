// One run of the module over the host's input, and the release of what it leaves held.
#pragma once

#include "module/Orvu_Include.h"

namespace lintavor {

// Copies the mesh of the first input item into a new OutputMesh, has the engine strip it
// when force is set or no strips were kept, and returns a new list with one item pointing
// to it. A failure in a phase is reported in the bug form and gives null; the first input
// item's Mark is 0 after every run that reached it. Null input or Items gives null.
// Throws only when a "Memory error" box cannot be shown.
TDataList* RunModule(const TSetupBlock* setup, TDataList* input);

// Releases OutputMesh, if one is held; a failure is reported in the bug form.
void ReleaseOutputMesh() noexcept;

// Releases the engine's working tables, kept between runs; the library's unloading does
// this too (module/module_state.h).
void ReleaseEngineTables() noexcept;

}  // namespace lintavor
