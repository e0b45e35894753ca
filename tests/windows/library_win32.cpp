// Loading lintavor.dll with LoadLibraryA and resolving its exports with GetProcAddress, as
// the host does on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/module/loaded_module.h"

namespace lintavor::testing {

void* TLoadedModule::OpenLibrary() {
  HMODULE dll = LoadLibraryA(LINTAVOR_DLL_PATH);
  if (dll == nullptr) {
    ADD_FAILURE() << "cannot load " << LINTAVOR_DLL_PATH << ": error " << GetLastError();
  }
  return dll;
}

void TLoadedModule::CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

void* TLoadedModule::Symbol(const std::string& name) const {
  void* symbol =
      reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
  if (symbol == nullptr) ADD_FAILURE() << "no export " << name;
  return symbol;
}

}  // namespace lintavor::testing
