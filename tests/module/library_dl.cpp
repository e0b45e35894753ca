// Loading the built library with dlopen, as a host on Linux does.
#include "tests/module/loaded_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <set>

namespace lintavor::testing {

namespace {

std::set<std::string> LoadedObjects() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        static_cast<std::set<std::string>*>(out)->insert(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

// The libraries that came in with the module stay loaded when it unloads. The toolkit
// allocates its display device as it loads and never releases it, so unloading it would
// have the leak checker report a block that is not the module's.
void KeepDependenciesLoaded(const std::set<std::string>& before) {
  for (const std::string& name : LoadedObjects()) {
    if (before.count(name) != 0 || name == LINTAVOR_LIBRARY_PATH) continue;
    if (void* dependency = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) {
      dlclose(dependency);
    }
  }
}

}  // namespace

void* TLoadedModule::OpenLibrary() {
  const std::set<std::string> before = LoadedObjects();
  void* handle = dlopen(LINTAVOR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    ADD_FAILURE() << "cannot load " << LINTAVOR_LIBRARY_PATH << ": " << dlerror();
    return nullptr;
  }
  KeepDependenciesLoaded(before);
  return handle;
}

void TLoadedModule::CloseLibrary(void* handle) { dlclose(handle); }

void* TLoadedModule::Symbol(const std::string& name) const {
  void* symbol = dlsym(handle_, name.c_str());
  if (symbol == nullptr) ADD_FAILURE() << "no export " << name;
  return symbol;
}

}  // namespace lintavor::testing
