/*
 * Builds and takes apart the host's descriptor list, in which each record and string is a separate
 * block on the shared heap. NewDescriptorList hangs each new block on the list before it asks for
 * the next, so that after a failed allocation ReleaseWholeList can reach everything made so far.
 * ReleaseDescriptorList is the narrower release for a finished list and leaves some blocks to the
 * host.
 */
#include "module/descriptor.h"

#include <cstring>

#include "mesh/Deklarace.h"
#include "mesh/shared_heap.h"

namespace lintavor {
namespace {

constexpr char kModuleName[] = "Lintavor";
constexpr char kPrefix[] = "Lintavor";
constexpr std::int32_t kModuleKind = 2;

// Records start zeroed, so that a list left half-built by a failed allocation can be
// taken apart by following its non-null pointers.
template <class T>
T* NewZeroed() {
  auto* record = static_cast<T*>(SharedAlloc(sizeof(T)));
  std::memset(static_cast<void*>(record), 0, sizeof(T));
  return record;
}

// The size counts the terminating zero, so "Lintavor" takes 9 bytes. The text is copied because
// both releases pass it to SharedRelease, which a constant could not go through.
char* NewText(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(SharedAlloc(size));
  std::memcpy(copy, text, size);
  return copy;
}

// A type list with one entry of the mesh type.
void FillMeshTypeList(TTypeList& list) {
  list.Count = 1;
  auto* entry = NewZeroed<TTypeEntry>();
  entry->Code = kTriStripsDataType;
  list.Types = entry;
}

// Null stands for a list whose allocation was never reached. Types is read before the record that
// holds it goes.
void ReleaseTypeList(TTypeList* list) {
  if (list == nullptr) return;
  SharedRelease(list->Types.get());
  SharedRelease(list);
}

// Everything of a list, whether complete or cut short by a failure.
void ReleaseWholeList(TDLLDescr* list) {
  TModuleDescr* module = list->Modules;
  if (module != nullptr) {
    ReleaseTypeList(module->Inputs);
    ReleaseTypeList(module->Outputs);
    SharedRelease(module->Prefix.get());
    SharedRelease(module->Name.get());
    SharedRelease(module);
  }
  SharedRelease(list);
}

}  // namespace

TDLLDescr* NewDescriptorList() {
  auto* list = NewZeroed<TDLLDescr>();
  try {
    list->Count = 1;
    auto* module = NewZeroed<TModuleDescr>();
    list->Modules = module;
    module->Kind = kModuleKind;
    module->Name = NewText(kModuleName);
    module->Prefix = NewText(kPrefix);
    module->Inputs = NewZeroed<TTypeList>();
    FillMeshTypeList(*module->Inputs.get());
    module->Outputs = NewZeroed<TTypeList>();
    FillMeshTypeList(*module->Outputs.get());
  } catch (...) {
    ReleaseWholeList(list);
    throw;
  }
  return list;
}

void ReleaseDescriptorList(TDLLDescr* list) noexcept {
  if (list == nullptr) return;
  TModuleDescr* modules = list->Modules;
  // Goes by the counts in the records and needs a complete list, since Outputs is followed without
  // a null check.
  for (std::int32_t i = 0; i < list->Count; ++i) {
    TModuleDescr& module = modules[i];
    TTypeList* outputs = module.Outputs;
    TTypeEntry* output_types = outputs->Types;
    for (std::int32_t j = 0; j < outputs->Count; ++j) SharedRelease(output_types[j].Detail.get());
    SharedRelease(output_types);
    SharedRelease(module.Inputs.get());
    SharedRelease(outputs);
    SharedRelease(module.Prefix.get());
    SharedRelease(module.Name.get());
  }
  SharedRelease(modules);
}

}  // namespace lintavor
