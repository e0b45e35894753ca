// What the module keeps from one call to the next, in one object that lives from the
// library's load to its unload.
#pragma once

#include "engine/Lintavor_main.h"
#include "mesh/Deklarace.h"

namespace lintavor {

// The mesh of the latest run, held until Lintavor_FREE_DATA (null while none is held), and
// the engine, which keeps its working tables between runs.
struct TModuleState {
  TTriStrips* OutputMesh = nullptr;
  TEngine Engine;
};

// The library's one state; empty when the library loads. One call at a time uses it.
TModuleState& ModuleState();

// What the library's unloading releases, on both platforms, in this order: the engine's
// working tables, into the shared heap, then the blocks the shared heap kept. OutputMesh
// only forgets its mesh, which the host may still hold. Nothing of either is released by
// the destruction of statics, whose order between units is not fixed.
void ReleaseAtUnload() noexcept;

}  // namespace lintavor
