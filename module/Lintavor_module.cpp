/*
 * Passes the host's calls on to the module's C++ functions and turns an escaping exception into
 * null. What one call hands out, another takes back: descriptor lists, setup blocks and the output
 * mesh each have their own release call.
 */
#include "module/Lintavor_module.h"

#include "module/about_text.h"
#include "module/descriptor.h"
#include "module/run.h"
#include "module/setup.h"

// No exception may reach the host, which is not C++: every export is noexcept, those that
// can fail catch everything, and the releases cannot throw.

lintavor::TDLLDescr* LINTAVOR_CALL Get_Modules() noexcept {
  try {
    return lintavor::NewDescriptorList();
  } catch (...) {
    return nullptr;
  }
}

std::int32_t LINTAVOR_CALL Free_DLL_Descr(lintavor::TDLLDescr* list) noexcept {
  lintavor::ReleaseDescriptorList(list);
  return 0;
}

lintavor::TDataList* LINTAVOR_CALL Lintavor_MAIN_MODULE_FUNC(lintavor::TSetupBlock* setup,
                                                             lintavor::TDataList* input,
                                                             void* /*unused*/) noexcept {
  try {
    return lintavor::RunModule(setup, input);
  } catch (...) {
    // RunModule reports failures of its guarded phases itself and returns null; this catches what
    // is thrown outside them.
    return nullptr;
  }
}

lintavor::TSetupBlock* LINTAVOR_CALL Lintavor_SETUP_FUNC(lintavor::TSetupBlock* setup) noexcept {
  try {
    return lintavor::RunSetupDialog(setup);
  } catch (...) {
    return nullptr;
  }
}

std::int32_t LINTAVOR_CALL Lintavor_FREE_DATA(void* /*unused*/) noexcept {
  // The mesh is found through the module's state, not the argument. A new run replaces that
  // reference without releasing the old mesh, so this call reaches only the latest one.
  lintavor::ReleaseOutputMesh();
  return 0;
}

std::int32_t LINTAVOR_CALL Lintavor_FREE_SETUP_DATA(lintavor::TSetupBlock* setup) noexcept {
  lintavor::ReleaseSetupBlock(setup);
  return 0;
}

std::int32_t LINTAVOR_CALL Lintavor_FREE_STATE(void* /*unused*/) noexcept { return 0; }

const char* LINTAVOR_CALL Lintavor_HELP_FUNC() noexcept { return lintavor::AboutText(); }
