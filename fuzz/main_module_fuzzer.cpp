// Lintavor_MAIN_MODULE_FUNC on a setup block, an input list and a mesh record built from
// the fuzzer's bytes as a host would build them: real dynamic arrays on the shared heap,
// with counts and lengths that disagree, indices anywhere, strips, null fields, and a
// shared-heap allocation that fails. After the run the host's records must be unchanged
// byte for byte, a result must be well formed, and Lintavor_FREE_DATA must leave exactly
// the host's own blocks allocated.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "mesh/shared_heap.h"
#include "module/Lintavor_module.h"
#include "module/run.h"
#include "tests/module/host_records.h"
#include "tests/support/scripted_presenter.h"
#include "tests/support/tracked_heap.h"

namespace lintavor::testing {
namespace {

// Sizes stay small so that the fuzzer explores shapes, not the heap's limits; counts may
// be anything, since the module must refuse the ones the arrays do not back.
constexpr std::int32_t kMaxVertices = 48;
constexpr std::int32_t kMaxTriangles = 64;
constexpr std::int32_t kMaxStrips = 6;
constexpr std::int32_t kMaxStripLength = 24;
constexpr std::int32_t kMaxAux = 12;
// Vertex indices within VertexCount stay below this, so that the engine's per-vertex
// tables, which end at the highest vertex named, stay small whatever VertexCount says.
constexpr std::int32_t kMaxIndex = 4096;

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

void Require(bool ok, const char* what) {
  if (!ok) Finding(what);
}

// A count: mostly near the array it describes, sometimes any 32-bit value.
std::int32_t Count(FuzzedDataProvider& in, std::int32_t near, std::int32_t any_above) {
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      return near;
    case 1:
      return in.ConsumeIntegralInRange<std::int32_t>(-3, near + 3);
    case 2:
      return in.ConsumeIntegralInRange<std::int32_t>(-3, any_above);
    default:
      return in.ConsumeIntegral<std::int32_t>();
  }
}

// Mostly a vertex index near the vertices; sometimes any index outside 0 to
// VertexCount - 1.
std::int32_t Index(FuzzedDataProvider& in, std::int32_t vertex_count) {
  if (in.ConsumeIntegralInRange(0, 15) == 0) {
    const std::int32_t any = in.ConsumeIntegral<std::int32_t>();
    return any >= 0 && any < vertex_count ? -1 - any : any;
  }
  return in.ConsumeIntegralInRange<std::int32_t>(-1, std::clamp(vertex_count, 0, kMaxIndex));
}

template <class E>
void FillArray(Unaligned<E*>& field, std::int32_t n, FuzzedDataProvider& in) {
  if (n <= 0) return;
  SetLength(field, n);
  const std::vector<unsigned char> bytes = in.ConsumeBytes<unsigned char>(sizeof(E) * n);
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<unsigned char*>(field.get()));
}

TTriStrips* MakeMesh(FuzzedDataProvider& in) {
  TTriStrips* mesh = CreateTriStrips();
  const std::int32_t vertices = in.ConsumeIntegralInRange(0, kMaxVertices);
  const std::int32_t vertex_count = Count(in, vertices, kMaxIndex);
  mesh->VertexCount = vertex_count;
  FillArray(mesh->Vertices, vertices, in);
  mesh->HasNormals = in.ConsumeIntegral<std::uint8_t>();
  FillArray(mesh->Normals, in.ConsumeIntegralInRange(0, kMaxVertices), in);
  FillArray(mesh->AuxA, in.ConsumeIntegralInRange(0, kMaxAux), in);
  FillArray(mesh->AuxB, in.ConsumeIntegralInRange(0, kMaxAux), in);
  FillArray(mesh->AuxC, in.ConsumeIntegralInRange(0, kMaxAux), in);
  const std::vector<unsigned char> aux = in.ConsumeBytes<unsigned char>(sizeof mesh->AuxBlock);
  std::copy(aux.begin(), aux.end(), mesh->AuxBlock);

  const std::int32_t triangles = in.ConsumeIntegralInRange(0, kMaxTriangles);
  mesh->TriangleCount = Count(in, triangles, kMaxTriangles * 2);
  if (triangles > 0) {
    SetLength(mesh->Triangles, triangles);
    for (std::int32_t t = 0; t < triangles; ++t) {
      for (int k = 0; k < 3; ++k) mesh->Triangles.get()[t][k] = Index(in, vertex_count);
    }
  }

  const std::int32_t strips = in.ConsumeIntegralInRange(0, kMaxStrips);
  if (strips > 0) SetLength(mesh->Strips, strips);
  for (std::int32_t s = 0; s < strips; ++s) {
    TStrip& strip = mesh->Strips.get()[s];
    const std::int32_t length = in.ConsumeIntegralInRange(0, kMaxStripLength);
    strip.Count = Count(in, length, kMaxStripLength * 2);
    for (int c = 0; c < 4; ++c) strip.Color[c] = in.ConsumeFloatingPoint<float>();
    if (length > 0) {
      SetLength(strip.Vertices, length);
      for (std::int32_t k = 0; k < length; ++k) strip.Vertices.get()[k] = Index(in, vertex_count);
    }
  }
  mesh->StripCount = Count(in, strips, kMaxStrips * 2);
  return mesh;
}

// What the host holds before the run: the list, its item and mesh, and a setup block.
struct THostSide {
  THostInput Input;
  THostBlock Block;
  bool NullItems = false;
  bool NullList = false;  // the host passes no list at all
};

THostSide MakeHostSide(FuzzedDataProvider& in) {
  THostSide host;
  const auto shape = in.ConsumeIntegral<std::uint8_t>();
  if ((shape & 1) != 0) {
    host.Block = MakeBlock(
        in.ConsumeIntegral<std::uint8_t>(),
        in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 6) : in.ConsumeIntegral<std::int32_t>(),
        (shape & 2) != 0);
    if ((shape & 4) != 0) {
      SharedRelease(host.Block.Storage);
      host.Block.Storage = nullptr;
      host.Block.Block->Data = nullptr;
    }
  }
  host.Input = MakeInput((shape & 8) != 0 ? nullptr : MakeMesh(in));
  if ((shape & 16) != 0) {
    host.Input.List->Items = nullptr;
    host.NullItems = true;
  }
  host.NullList = (shape & 32) != 0;
  return host;
}

void ReleaseHostSide(THostSide& host) {
  if (host.NullItems) host.Input.List->Items = host.Input.Item;
  ReleaseInput(host.Input);
  ReleaseBlock(host.Block);
}

using TTally = std::map<std::array<std::int32_t, 3>, int>;

void Tally(TTally& tally, std::int32_t a, std::int32_t b, std::int32_t c) {
  if (a == b || b == c || a == c) return;
  std::array<std::int32_t, 3> key{a, b, c};
  std::sort(key.begin(), key.end());
  ++tally[key];
}

// A returned list: one item of code 23 pointing to a mesh whose counted strips index real
// vertices; when the engine built them, they cover every proper triangle once.
void CheckResult(const TDataList& list, const TTriStrips& in, bool engine_built) {
  Require(list.Count == 1 && list.Items.get() != nullptr, "output list without its item");
  const TDataItem& item = *list.Items.get();
  Require(item.DataType == kTriStripsDataType && item.Attr == 4, "output item fields");
  const auto* out = static_cast<const TTriStrips*>(item.Data.get());
  Require(out != nullptr, "output item without a mesh");
  Require(out->VertexCount == in.VertexCount && out->TriangleCount == in.TriangleCount,
          "counts not copied");
  Require(out->AuxB.get() == nullptr && out->AuxC.get() == nullptr, "AuxB or AuxC copied");
  Require(out->StripCount <= Length(out->Strips.get()), "StripCount above the strips held");
  if (!engine_built) return;
  TTally strips, triangles;
  for (std::int32_t s = 0; s < out->StripCount; ++s) {
    const TStrip& strip = out->Strips.get()[s];
    const std::int32_t* v = strip.Vertices;
    Require(strip.Count >= 3 && strip.Count == Length(v), "strip length");
    for (std::int32_t k = 0; k < strip.Count; ++k) {
      Require(v[k] >= 0 && v[k] < out->VertexCount, "strip index outside the vertices");
      if (k >= 2) Tally(strips, v[k - 2], v[k - 1], v[k]);
    }
  }
  const TTriangle* t = out->Triangles;
  for (std::int32_t i = 0; i < out->TriangleCount; ++i) Tally(triangles, t[i][0], t[i][1], t[i][2]);
  Require(strips == triangles, "strips do not cover the triangles once each");
}

}  // namespace
}  // namespace lintavor::testing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lintavor;
  using namespace lintavor::testing;
  static TScriptedPresenter presenter;
  presenter.Bugs.clear();
  presenter.Messages.clear();

  FuzzedDataProvider in(data, size);
  const long fail_at = in.ConsumeIntegralInRange<long>(-40, 40);
  const std::set<const void*> before = LiveBlocks();
  const long bad_before = BadReleases();
  THostSide host = MakeHostSide(in);
  const std::set<const void*> with_input = LiveBlocks();
  const TSnapshot snapshot = Snapshot(host.Input, host.Block.Block);
  host.Input.Item->Mark = kMarkBeforeRun;

  SharedHeapFailAt(fail_at);
  TDataList* out = Lintavor_MAIN_MODULE_FUNC(host.Block.Block,
                                             host.NullList ? nullptr : host.Input.List, nullptr);
  SharedHeapFailAt(0);

  Require(Snapshot(host.Input, host.Block.Block) == snapshot, "the host's records changed");
  const bool reached = !host.NullItems && !host.NullList;
  Require(host.Input.Item->Mark == (reached ? 0 : kMarkBeforeRun), "Mark");
  Require(presenter.Bugs.size() + presenter.Messages.size() <= 1, "more than one report");
  if (out != nullptr) {
    Require(presenter.Bugs.empty() && presenter.Messages.empty(), "a report and a result");
    const TSetupParams* params = host.Block.Block ? host.Block.Block->Data.get() : nullptr;
    const bool force = params == nullptr || params->Force != 0;
    CheckResult(*out, *host.Input.Mesh, force || host.Input.Mesh->StripCount <= 0);
    SharedRelease(out->Items.get());
    SharedRelease(out);
  } else if (reached) {
    Require(presenter.Bugs.size() + presenter.Messages.size() == 1, "a failure not reported");
  }
  Lintavor_FREE_DATA(nullptr);
  ReleaseEngineTables();
  Require(LiveBlocks() == with_input, "blocks left allocated after Lintavor_FREE_DATA");
  Require(BadReleases() == bad_before, "a block released twice or never allocated");

  ReleaseHostSide(host);
  Require(LiveBlocks() == before, "host blocks");
  return 0;
}
