/*
 * Gives a module's descriptor list back through the library's own release function, then releases
 * the blocks that remain the host's, whose pointers it copies out beforehand.
 */
#include "host/descriptor_release.h"

#include <vector>

#include "mesh/Deklarace.h"
#include "mesh/shared_heap.h"

namespace orvu {
namespace {

using namespace lintavor;

// A Count below 1 fails too, so a list without modules also stays allocated. One incomplete module
// is enough to refuse the whole list.
bool IsWalkable(const TDLLDescr* list) {
  if (list == nullptr || list->Modules.get() == nullptr || list->Count < 1) return false;
  for (std::int32_t i = 0; i < list->Count; ++i) {
    const TModuleDescr& m = list->Modules.get()[i];
    if (m.Inputs.get() == nullptr || m.Outputs.get() == nullptr) return false;
  }
  return true;
}

}  // namespace

void ReleaseDescriptorList(TDLLDescr* list, FreeDllDescrFn free_list) {
  if (!IsWalkable(list)) return;
  // Free_DLL_Descr releases the Inputs records: the host's share is taken out first.
  std::vector<void*> input_types;
  for (std::int32_t i = 0; i < list->Count; ++i) {
    input_types.push_back(list->Modules.get()[i].Inputs.get()->Types.get());
  }
  free_list(list);
  for (void* types : input_types) SharedRelease(types);
  SharedRelease(list);
}

}  // namespace orvu
