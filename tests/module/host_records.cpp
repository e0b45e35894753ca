/*
 * Builds the host's records on the shared heap, takes byte snapshots of them and turns strips into
 * comparable triangle sets. A test makes an input and perhaps a block, snapshots both, runs the
 * module, snapshots again and compares. The engine helper gives the expected strips independently
 * of the module's entry points. Make and Release functions come in pairs, and the release also
 * clears the caller's struct.
 */
#include "tests/module/host_records.h"

#include <algorithm>

#include "engine/Lintavor_main.h"
#include "mesh/shared_heap.h"
#include "tests/support/meshgen.h"

namespace lintavor::testing {
namespace {

// Zeroing gives each field not set later a known value, and the snapshots never read uninitialised
// bytes.
template <class T>
T* NewZeroed(std::size_t size = sizeof(T)) {
  void* block = SharedAlloc(size);
  std::memset(block, 0, size);
  return static_cast<T*>(block);
}

void AddBytes(TSnapshot& out, const void* at, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(at);
  out.emplace_back(bytes, bytes + size);
}

// An array's whole block, from the reference count on.
template <class E>
void AddArray(TSnapshot& out, const E* ref) {
  // A null array still adds an entry, an empty one, so later entries keep their positions and an
  // array that appears or vanishes shows as a difference.
  if (ref == nullptr) {
    out.emplace_back();
    return;
  }
  // The block starts 8 bytes before the first element, so a changed reference count or length is
  // noticed too. Five 4-byte indices give 8 + 20 = 28 bytes.
  AddBytes(out, reinterpret_cast<const unsigned char*>(ref) - 8,
           8 + static_cast<std::size_t>(Length(ref)) * sizeof(E));
}

// Sorting removes rotation and winding: (4, 0, 1) and (0, 1, 4) both become {0, 1, 4}.
TCorners Sorted(std::int32_t a, std::int32_t b, std::int32_t c) {
  TCorners corners{a, b, c};
  std::sort(corners.begin(), corners.end());
  return corners;
}

}  // namespace

THostInput MakeInput(TTriStrips* mesh) {
  THostInput input;
  input.Mesh = mesh;
  input.List = NewZeroed<TDataList>();
  input.Item = NewZeroed<TDataItem>();
  input.List->Count = 1;
  input.List->Items = input.Item;
  input.List->Extra = 0xC0FFEEu;
  input.Item->DataType = kTriStripsDataType;
  input.Item->Data = mesh;
  input.Item->Attr = 4;
  input.Item->Mark = kMarkBeforeRun;
  return input;
}

void ReleaseInput(THostInput& input) {
  SharedRelease(input.List);
  SharedRelease(input.Item);
  ReleaseTriStrips(input.Mesh);
  input = THostInput{};
}

THostBlock MakeBlock(std::uint8_t force, std::int32_t method, bool misaligned) {
  THostBlock block;
  // The spare byte leaves room to start the record one byte in. Storage keeps the address that was
  // allocated, since the shifted pointer could not be released.
  block.Storage = NewZeroed<unsigned char>(sizeof(TSetupParams) + 1);
  auto* params = reinterpret_cast<TSetupParams*>(block.Storage + (misaligned ? 1 : 0));
  params->Force = force;
  params->Method = method;
  block.Block = NewZeroed<TSetupBlock>();
  block.Block->Data = params;
  block.Block->Size = sizeof(TSetupParams);
  return block;
}

THostBlock MakeBlockWithoutRecord() {
  THostBlock block;
  block.Block = NewZeroed<TSetupBlock>();
  // Size is filled in as for a good block, so the null Data is the only thing wrong.
  block.Block->Size = sizeof(TSetupParams);
  return block;
}

void ReleaseBlock(THostBlock& block) {
  SharedRelease(block.Storage);
  SharedRelease(block.Block);
  block = THostBlock{};
}

TTriStrips* MakeGrid2x2() {
  TTriStrips* mesh = CreateTriStrips();
  mesh->VertexCount = 9;
  mesh->TriangleCount = 8;
  std::vector<TVertex> vertices;
  for (int y = 0; y < 3; ++y) {
    // Row by row, so vertex (x, y) has index 3 * y + x; the centre (1, 1) is 4.
    for (int x = 0; x < 3; ++x) vertices.push_back(TVertex{double(x), double(y), 0.0});
  }
  Fill(mesh->Vertices, vertices);
  Fill(mesh->Triangles, std::vector<TTriangle>{{{0, 1, 4}},
                                               {{0, 4, 3}},
                                               {{1, 2, 5}},
                                               {{1, 5, 4}},
                                               {{3, 4, 7}},
                                               {{3, 7, 6}},
                                               {{4, 5, 8}},
                                               {{4, 8, 7}}});
  return mesh;
}

TTriStrips* MakeMethodProbe() { return meshgen::MakeTriStrips(meshgen::GridWithHoles(6, 8)); }

void AddStrip(TTriStrips& mesh, const std::vector<std::int32_t>& vertices, std::int32_t count,
              float shade) {
  // The new index comes from the array's length, not from StripCount. StripCount is then reset to
  // the full length, so SetStripCount has to follow the last AddStrip.
  const std::int32_t i = Length(mesh.Strips.get());
  SetLength(mesh.Strips, i + 1);
  TStrip& strip = mesh.Strips.get()[i];
  strip.Count = count;
  for (int c = 0; c < 3; ++c) strip.Color[c] = shade + 0.01f * static_cast<float>(c);
  Fill(strip.Vertices, vertices);
  mesh.StripCount = i + 1;
}

void SetStripCount(TTriStrips& mesh, std::int32_t strips) { mesh.StripCount = strips; }

TSnapshot Snapshot(const THostInput& input, const TSetupBlock* block) {
  TSnapshot out;
  if (input.List != nullptr) AddBytes(out, input.List, sizeof(TDataList));
  if (input.Item != nullptr) {
    TDataItem item;
    // Mark is cleared in a copy, because the module is expected to change it and the host's own
    // item must stay untouched.
    std::memcpy(static_cast<void*>(&item), input.Item, sizeof item);
    item.Mark = 0;
    AddBytes(out, &item, sizeof item);
  }
  if (const TTriStrips* mesh = input.Mesh) {
    AddBytes(out, mesh, sizeof(TTriStrips));
    AddArray(out, mesh->AuxA.get());
    AddArray(out, mesh->AuxB.get());
    AddArray(out, mesh->AuxC.get());
    AddArray(out, mesh->Vertices.get());
    AddArray(out, mesh->Triangles.get());
    AddArray(out, mesh->Normals.get());
    const TStrip* strips = mesh->Strips;
    AddArray(out, strips);
    // Bounded by the array's length, so uncounted strips are included and a StripCount that is too
    // large does no harm.
    for (std::int32_t i = 0; i < Length(strips); ++i) AddArray(out, strips[i].Vertices.get());
  }
  if (block != nullptr) {
    AddBytes(out, block, sizeof(TSetupBlock));
    if (const TSetupParams* params = block->Data) AddBytes(out, params, sizeof(TSetupParams));
  }
  return out;
}

std::vector<std::vector<std::int32_t>> StripVertices(const TTriStrips& mesh) {
  std::vector<std::vector<std::int32_t>> strips;
  const TStrip* entries = mesh.Strips;
  for (std::int32_t i = 0; i < mesh.StripCount; ++i) {
    const std::int32_t* v = entries[i].Vertices;
    // The shorter of Count and the list wins: Count 4 with two indices gives two entries.
    // StripCount itself is not bounded here, so it must not exceed the Strips array.
    strips.emplace_back(v, v + std::min(entries[i].Count.get(), Length(v)));
  }
  return strips;
}

std::set<TCorners> StripTriangles(const TTriStrips& mesh) {
  std::set<TCorners> triangles;
  for (const auto& strip : StripVertices(mesh)) {
    // Each index from the third on closes a triangle with the two before it. In 2, 5, 1, 5, 4 the
    // windows are (2, 5, 1), (5, 1, 5) and (1, 5, 4); the middle one repeats a corner and is
    // dropped.
    for (std::size_t k = 2; k < strip.size(); ++k) {
      const std::int32_t a = strip[k - 2], b = strip[k - 1], c = strip[k];
      if (a != b && b != c && a != c) triangles.insert(Sorted(a, b, c));
    }
  }
  return triangles;
}

std::set<TCorners> MeshTriangles(const TTriStrips& mesh) {
  std::set<TCorners> triangles;
  const TTriangle* t = mesh.Triangles;
  for (std::int32_t i = 0; i < mesh.TriangleCount; ++i)
    triangles.insert(Sorted(t[i][0], t[i][1], t[i][2]));
  return triangles;
}

std::vector<std::vector<std::int32_t>> EngineStrips(const TTriStrips& mesh, std::int32_t method) {
  // Working on a copy keeps mesh const and its strips out of the result. Only the counts and
  // triangles are passed on; the copy has no vertex coordinates.
  TTriStrips* copy = CreateTriStrips();
  copy->VertexCount = mesh.VertexCount.get();
  copy->TriangleCount = mesh.TriangleCount.get();
  CopyFirst(copy->Triangles, mesh.Triangles.get(), mesh.TriangleCount);
  TEngine engine;
  engine.Threads = 1;  // the module's own runs may split their phases; the strips stay these
  engine.MakeStrips(copy, method);
  // The strips are copied into vectors before the mesh that holds them is released.
  auto strips = StripVertices(*copy);
  ReleaseTriStrips(copy);
  return strips;
}

}  // namespace lintavor::testing
