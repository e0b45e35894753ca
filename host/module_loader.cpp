/*
 * Opens a library, copies the name and prefix out of its descriptor list, gives the list back, and
 * then looks up the exports whose names begin with that prefix. Fault returns its finding as a
 * text instead of throwing, so that LoadModule can release the list before it reports what is
 * wrong. A failure once the library is open closes it again; success leaves it open, with its
 * handle in the LoadedModule.
 */
#include "host/module_loader.h"

#include <cctype>
#include <cstring>

#include "host/descriptor_release.h"
#include "host/error.h"
#include "host/platform_library.h"
#include "mesh/Deklarace.h"

namespace orvu {
namespace {

using namespace lintavor;

constexpr std::int32_t kModuleKind = 2;
constexpr std::size_t kLongestText = 255;

// A zero-terminated text of at most kLongestText letters, digits and punctuation.
bool IsText(const char* s, bool identifier) {
  if (s == nullptr) return false;
  // Looks at no more than 256 bytes, so a text without a terminator is not read beyond them: a
  // length of 255 passes, 256 means too long.
  const std::size_t n = strnlen(s, kLongestText + 1);
  if (n == 0 || n > kLongestText) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // isalnum is undefined for negative values, which a plain char above 0x7F can be. Without
    // identifier such bytes pass, as does a space.
    const auto c = static_cast<unsigned char>(s[i]);
    const bool ok = identifier ? (std::isalnum(c) != 0 || c == '_') : (c >= 0x20 && c != 0x7F);
    if (!ok) return false;
  }
  return true;
}

bool IsMeshList(const TTypeList* list) {
  // The order matters: the list, its count and the array are tested before element 0 is read.
  if (list == nullptr || list->Count != 1 || list->Types.get() == nullptr) return false;
  return list->Types.get()[0].Code == kTriStripsDataType;
}

// What is wrong with the descriptor list, or "" when it describes one mesh module.
std::string Fault(const TDLLDescr* list) {
  if (list == nullptr) return "Get_Modules returned no list";
  if (list->Count != 1 || list->Modules.get() == nullptr) {
    return "the library describes " + std::to_string(list->Count.get()) +
           " modules; orvu runs a library of one";
  }
  const TModuleDescr& m = list->Modules.get()[0];
  if (m.Kind != kModuleKind)
    return "the library describes a Kind " + std::to_string(m.Kind.get()) +
           " module, not a processing module (Kind 2)";
  if (!IsText(m.Name, false)) return "the module's Name is not a text";
  if (!IsText(m.Prefix, true)) return "the module's Prefix is not a text of letters, digits and _";
  if (!IsMeshList(m.Inputs))
    return "the module does not take one input of data type 23 (TTriStrips)";
  if (!IsMeshList(m.Outputs))
    return "the module does not give one output of data type 23 (TTriStrips)";
  return "";
}

// Fn must match the export's real signature, as the cast cannot check it.
template <class Fn>
Fn Export(void* library, const std::string& name, const std::string& path) {
  void* address = FindSymbol(library, name.c_str());
  if (address == nullptr) throw Error(path + ": the module has no export " + name);
  return reinterpret_cast<Fn>(address);
}

}  // namespace

LoadedModule LoadModule(const std::string& path) {
  std::string reason;
  void* library = OpenLibrary(path, reason);
  if (library == nullptr) throw Error(path + ": cannot load the module library: " + reason);
  try {
    auto* get_modules = reinterpret_cast<GetModulesFn>(FindSymbol(library, "Get_Modules"));
    auto* free_list = reinterpret_cast<FreeDllDescrFn>(FindSymbol(library, "Free_DLL_Descr"));
    if (get_modules == nullptr) throw Error(path + ": not a module library (no Get_Modules)");
    if (free_list == nullptr) throw Error(path + ": not a module library (no Free_DLL_Descr)");
    TDLLDescr* list = get_modules();
    // fault, like the name and prefix below, is the host's own copy and stays valid once the list
    // is released.
    const std::string fault = Fault(list);
    LoadedModule m;
    if (fault.empty()) {
      const TModuleDescr& d = list->Modules.get()[0];
      m.name = d.Name.get();
      m.prefix = d.Prefix.get();
    }
    // Comes before the throw, so that a rejected library gets its list back too.
    ReleaseDescriptorList(list, free_list);
    if (!fault.empty()) throw Error(path + ": " + fault);
    m.library = library;
    // The endings are appended to the copied prefix. A missing export throws, and the handler
    // below then closes the library, so no half-filled LoadedModule gets out.
    m.main = Export<MainModuleFn>(library, m.prefix + kMainModuleEnding, path);
    m.setup = Export<SetupFn>(library, m.prefix + kSetupEnding, path);
    m.free_data = Export<FreeDataFn>(library, m.prefix + kFreeDataEnding, path);
    m.free_setup_data = Export<FreeSetupDataFn>(library, m.prefix + kFreeSetupDataEnding, path);
    m.free_state = Export<FreeStateFn>(library, m.prefix + kFreeStateEnding, path);
    m.help = Export<HelpFn>(library, m.prefix + kHelpEnding, path);
    return m;
  } catch (...) {
    CloseLibrary(library);
    throw;
  }
}

std::string DefaultModulePath() { return ExecutableFolder() + "/liblintavor.so"; }

}  // namespace orvu
