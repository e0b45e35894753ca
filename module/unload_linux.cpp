// The Linux counterpart of the Windows entry point's release on detach: a destructor
// function of liblintavor, run when the library is unloaded (dlclose) and at the process's
// exit. What it releases has no destructor of its own, so that its order against the
// destructors of statics, which differs between those two cases, does not matter.
#include "module/module_state.h"

namespace lintavor {
namespace {

__attribute__((destructor)) void OnLibraryUnload() { ReleaseAtUnload(); }

}  // namespace
}  // namespace lintavor
