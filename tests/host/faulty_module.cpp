// Module libraries that go wrong on purpose, one fault each, for orvu's loader and run
// tests. FAULT names the fault; every library is otherwise a well-formed module "Faulty".
// kAbortsOnCube ends the whole process on a mesh of 12 triangles, as a crashing module would.
// kReturnsInput puts its strips into the host's own record and hands that record back.
// kShortensTriangles hands back the normals and all but the last triangle, its strips still
// covering all.
// kGated is no fault but a brake for tests that watch a run from outside: its first run in
// the folder $ORVU_TEST_GATE returns at once, every later one waits for the file "open" there.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "mesh/Deklarace.h"
#include "mesh/shared_heap.h"
#include "module/Orvu_Include.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace lintavor;

enum class Fault {
  kWrongKind,
  kWrongType,
  kNoName,
  kNoExports,
  kNullResult,
  kWrongOutputType,
  kBadIndex,
  kDropsTriangle,
  kFlipsWinding,
  kRepeatsTriangle,
  kAddsTriangle,
  kGated,
  kAbortsOnCube,
  kReturnsInput,
  kShortensTriangles
};
constexpr Fault kFault = Fault::FAULT;

char* Text(const char* s) {
  auto* t = static_cast<char*>(SharedAlloc(std::strlen(s) + 1));
  std::strcpy(t, s);
  return t;
}

TTypeList* MeshList(std::int32_t code) {
  auto* list = static_cast<TTypeList*>(SharedAlloc(sizeof(TTypeList)));
  auto* entry = static_cast<TTypeEntry*>(SharedAlloc(sizeof(TTypeEntry)));
  entry->Code = code;
  entry->Detail = nullptr;
  list->Count = 1;
  list->Types = entry;
  return list;
}

TTriStrips* held = nullptr;

// One strip per triangle: a cover that --check accepts, unless a fault spoils it.
TTriStrips* CopyWithStrips(const TTriStrips& in) {
  TTriStrips* out = CreateTriStrips();
  out->VertexCount = in.VertexCount;
  CopyFirst(out->Vertices, in.Vertices.get(), in.VertexCount);
  const std::int32_t kept = in.TriangleCount - (kFault == Fault::kShortensTriangles ? 1 : 0);
  out->TriangleCount = kept;
  CopyFirst(out->Triangles, in.Triangles.get(), kept);
  if (kFault == Fault::kShortensTriangles && in.HasNormals != 0) {
    out->HasNormals = 1;
    CopyFirst(out->Normals, in.Normals.get(), in.VertexCount);
  }
  const std::int32_t n =
      kFault == Fault::kDropsTriangle ? in.TriangleCount - 1 : in.TriangleCount.get();
  SetLength(out->Strips, n);
  out->StripCount = n;
  for (std::int32_t i = 0; i < n; ++i) {
    TStrip& s = out->Strips.get()[i];
    SetLength(s.Vertices, 3);
    std::memcpy(s.Vertices.get(), &in.Triangles.get()[i], 12);
    s.Count = 3;
  }
  if (n > 0) {
    std::int32_t* first = out->Strips.get()[0].Vertices;
    if (kFault == Fault::kBadIndex) first[1] = in.VertexCount;
    if (kFault == Fault::kFlipsWinding) std::swap(first[0], first[1]);
    if (kFault == Fault::kRepeatsTriangle && n > 1) {
      std::memcpy(out->Strips.get()[n - 1].Vertices.get(), first, 12);
    }
    if (kFault == Fault::kAddsTriangle) {
      // The strip's second triangle ends at the last vertex, which it does not share with
      // the first in the test meshes.
      TStrip& s = out->Strips.get()[0];
      SetLength(s.Vertices, 4);
      s.Vertices.get()[3] = in.VertexCount - 1;
      s.Count = 4;
    }
  }
  return out;
}

}  // namespace

EXPORT TDLLDescr* Get_Modules() {
  auto* list = static_cast<TDLLDescr*>(SharedAlloc(sizeof(TDLLDescr)));
  auto* m = static_cast<TModuleDescr*>(SharedAlloc(sizeof(TModuleDescr)));
  list->Count = 1;
  list->Modules = m;
  m->Kind = kFault == Fault::kWrongKind ? 3 : 2;
  m->Name = kFault == Fault::kNoName ? nullptr : Text("Faulty");
  m->Prefix = Text(kFault == Fault::kNoExports ? "Absent" : "Faulty");
  m->Inputs = MeshList(kTriStripsDataType);
  m->Outputs = MeshList(kFault == Fault::kWrongType ? 24 : kTriStripsDataType);
  return list;
}

// Releases what the host's own Free_DLL_Descr does, leaving the record and the Inputs'
// Types array to the host.
EXPORT std::int32_t Free_DLL_Descr(TDLLDescr* list) {
  TModuleDescr* m = list->Modules;
  SharedRelease(m->Outputs.get()->Types.get());
  SharedRelease(m->Inputs.get());
  SharedRelease(m->Outputs.get());
  SharedRelease(m->Prefix.get());
  SharedRelease(m->Name.get());
  SharedRelease(m);
  return 0;
}

void PassGate() {
  const char* gate = std::getenv("ORVU_TEST_GATE");
  if (gate == nullptr) return;
  const std::string first = std::string(gate) + "/first", open = std::string(gate) + "/open";
  if (::access(first.c_str(), F_OK) != 0) {
    std::fclose(std::fopen(first.c_str(), "w"));
    return;
  }
  while (::access(open.c_str(), F_OK) != 0) ::usleep(10000);
}

EXPORT TDataList* Faulty_MAIN_MODULE_FUNC(TSetupBlock*, TDataList* input, void*) {
  if (kFault == Fault::kNullResult) return nullptr;
  if (kFault == Fault::kGated) PassGate();
  if (kFault == Fault::kAbortsOnCube &&
      static_cast<TTriStrips*>(input->Items.get()[0].Data.get())->TriangleCount == 12) {
    std::abort();
  }
  TTriStrips& in = *static_cast<TTriStrips*>(input->Items.get()[0].Data.get());
  held = CopyWithStrips(in);
  TTriStrips* output = held;
  if (kFault == Fault::kReturnsInput) {
    // The copy's strips go into the host's record, the host's empty ones out with the copy.
    TStrip* strips = held->Strips;
    const std::int32_t count = held->StripCount;
    held->Strips = in.Strips.get();
    held->StripCount = in.StripCount.get();
    in.Strips = strips;
    in.StripCount = count;
    ReleaseTriStrips(held);
    held = nullptr;
    output = &in;
  }
  auto* list = static_cast<TDataList*>(SharedAlloc(sizeof(TDataList)));
  auto* item = static_cast<TDataItem*>(SharedAlloc(sizeof(TDataItem)));
  std::memset(static_cast<void*>(item), 0, sizeof(TDataItem));
  item->DataType = kFault == Fault::kWrongOutputType ? 7 : kTriStripsDataType;
  item->Data = output;
  list->Count = 1;
  list->Items = item;
  return list;
}

EXPORT TSetupBlock* Faulty_SETUP_FUNC(TSetupBlock*) { return nullptr; }

EXPORT std::int32_t Faulty_FREE_DATA(void*) {
  ReleaseTriStrips(held);
  held = nullptr;
  return 0;
}

EXPORT std::int32_t Faulty_FREE_SETUP_DATA(TSetupBlock* block) {
  if (block == nullptr) return 0;
  SharedRelease(block->Data.get());
  SharedRelease(block);
  return 0;
}

EXPORT std::int32_t Faulty_FREE_STATE(void*) { return 0; }

EXPORT const char* Faulty_HELP_FUNC() { return "Faulty\r\na module that fails on purpose"; }
