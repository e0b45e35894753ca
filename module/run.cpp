#include "module/run.h"

#include <array>
#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/Lintavor_main.h"
#include "engine/workers.h"
#include "mesh/Deklarace.h"
#include "mesh/shared_heap.h"
#include "module/bug_report.h"
#include "module/module_state.h"
#include "module/settings.h"
#include "ui/presenter.h"

namespace lintavor {
namespace {

constexpr std::int32_t kOutputAttr = 4;

constexpr std::array<const char*, 2> kSetupLines = {"where: Lintavor_MAIN_MODULE_FUNC",
                                                    "part: Setup parameters"};
constexpr std::array<const char*, 2> kExchangeLines = {"where: Lintavor_MAIN_MODULE_FUNC",
                                                       "part: Data exchange"};
constexpr std::array<const char*, 4> kStripLines = {
    "where: Lintavor_MAIN_MODULE_FUNC", "part: Stripification",
    "It's also possible that there were some errors",
    "in the triangulation. Please check the input data."};
constexpr std::array<const char*, 3> kReleaseLines = {"where: Lintavor_FREE_DATA",
                                                      "part: descriptor data dispose", "data: "};

// Runs one phase; a failure of any kind is reported with the phase's lines.
template <std::size_t N, class Phase>
bool Guarded(const std::array<const char*, N>& lines, Phase&& phase) {
  try {
    phase();
    return true;
  } catch (...) {
    ReportFailure(lines);
    return false;
  }
}

// The input's first `StripCount` strips: counts, colours and copies of their index lists.
void CopyStrips(TTriStrips& out, const TTriStrips& in) {
  const std::int32_t n = in.StripCount;
  const TStrip* source = in.Strips;
  if (Length(source) < n) throw std::range_error("input Strips shorter than StripCount");
  out.StripCount = n;
  SetLength(out.Strips, n);
  TStrip* target = out.Strips;
  for (std::int32_t i = 0; i < n; ++i) {
    target[i].Count = source[i].Count.get();
    for (int c = 0; c < 4; ++c) target[i].Color[c] = source[i].Color[c].get();
    CopyFirst(target[i].Vertices, source[i].Vertices.get(), source[i].Count);
  }
}

// The data exchange: OutputMesh becomes a copy of the input, as far as the copy gets.
// A run replaces the held mesh without releasing it: the host may still be reading it.
void CopyInputMesh(const TTriStrips* in, bool force, TWorkers& workers) {
  if (in == nullptr) throw std::invalid_argument("input item without a mesh");
  TTriStrips* out = CreateTriStrips();
  ModuleState().OutputMesh = out;
  out->VertexCount = in->VertexCount.get();
  out->StripCount = 0;
  out->TriangleCount = in->TriangleCount.get();
  std::memcpy(out->AuxBlock, in->AuxBlock, sizeof out->AuxBlock);
  out->HasNormals = in->HasNormals.get();
  CopyFirst(out->AuxA, in->AuxA.get(), Length(in->AuxA.get()));
  CopyFirstInParts(out->Vertices, in->Vertices.get(), in->VertexCount, workers);
  CopyFirstInParts(out->Triangles, in->Triangles.get(), in->TriangleCount, workers);
  if (in->HasNormals != 0) {
    CopyFirstInParts(out->Normals, in->Normals.get(), in->VertexCount, workers);
  }
  if (!force && in->StripCount > 0) CopyStrips(*out, *in);
}

// The list handed back to the host: one item of the mesh type pointing to OutputMesh.
// Running out of memory here is shown in the platform's message box.
TDataList* NewOutputList() {
  TDataList* list = nullptr;
  try {
    list = static_cast<TDataList*>(SharedAlloc(sizeof(TDataList)));
    list->Count = 1;
    list->Items = nullptr;
    list->Extra = 0;
    auto* item = static_cast<TDataItem*>(SharedAlloc(sizeof(TDataItem)));
    item->DataType = kTriStripsDataType;
    item->Data = ModuleState().OutputMesh;
    item->Attr = kOutputAttr;
    item->ExtraA = 0;
    item->ExtraB = 0;
    item->Mark = 0;
    list->Items = item;
    return list;
  } catch (const std::bad_alloc&) {
    SharedRelease(list);
    CurrentPresenter().ErrorBox("Error", "Memory error");
    return nullptr;
  }
}

}  // namespace

TDataList* RunModule(const TSetupBlock* setup, TDataList* input) {
  if (input == nullptr || input->Items.get() == nullptr) return nullptr;
  const TSharedHeapRun heap_run;
  TDataItem& first = *input->Items.get();
  const auto* mesh = static_cast<const TTriStrips*>(first.Data.get());

  // The worker threads of the whole run: the copy and the engine's phases share them, and
  // they are joined before the run returns.
  TWorkers workers(ThreadBudget());
  TSettings settings;
  const bool copied =
      Guarded(kSetupLines, [&] { settings = ReadSettings(setup); }) &&
      Guarded(kExchangeLines, [&] { CopyInputMesh(mesh, settings.Force, workers); });
  // The one write into the host's records, made whether or not the copy succeeded.
  first.Mark = 0;
  if (!copied) return nullptr;
  TModuleState& state = ModuleState();
  if (settings.Force || state.OutputMesh->StripCount == 0) {
    const bool stripped = Guarded(
        kStripLines, [&] { state.Engine.MakeStrips(state.OutputMesh, settings.Method, workers); });
    if (!stripped) return nullptr;
  }
  return NewOutputList();
}

void ReleaseOutputMesh() noexcept {
  // Let go of the reference first, so that a release cut short is never repeated.
  TTriStrips* mesh = ModuleState().OutputMesh;
  ModuleState().OutputMesh = nullptr;
  Guarded(kReleaseLines, [&] { ReleaseTriStrips(mesh); });
}

void ReleaseEngineTables() noexcept { ModuleState().Engine.ReleaseTables(); }

}  // namespace lintavor
