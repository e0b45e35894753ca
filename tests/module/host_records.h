// The host's side of the module's records, for tests: input lists, setup blocks and meshes
// built on the shared heap as a host builds them, byte snapshots that show whether the
// module changed any of it, and the triangles that a mesh's strips stand for.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "mesh/Deklarace.h"
#include "module/Orvu_Include.h"

namespace lintavor::testing {

// A list with one item of code 23 pointing to Mesh. Mark holds a value the module must
// overwrite with 0.
struct THostInput {
  TDataList* List = nullptr;
  TDataItem* Item = nullptr;
  TTriStrips* Mesh = nullptr;
};
constexpr std::int32_t kMarkBeforeRun = 0x5A5A5A5A;

// Takes over mesh (may be null).
THostInput MakeInput(TTriStrips* mesh);
// Releases the list, the item and the mesh.
void ReleaseInput(THostInput& input);

// A block and its 5-byte record; with misaligned, the record starts at an odd address.
struct THostBlock {
  TSetupBlock* Block = nullptr;
  unsigned char* Storage = nullptr;  // the record's allocation
};
THostBlock MakeBlock(std::uint8_t force, std::int32_t method, bool misaligned = false);
// A block whose Data is null.
THostBlock MakeBlockWithoutRecord();
void ReleaseBlock(THostBlock& block);

// The 2 by 2 grid: T0 = (0, 1, 4), T1 = (0, 4, 3), T2 = (1, 2, 5), T3 = (1, 5, 4),
// T4 = (3, 4, 7), T5 = (3, 7, 6), T6 = (4, 5, 8), T7 = (4, 8, 7); 9 vertices, no strips.
TTriStrips* MakeGrid2x2();

// A 6 by 8 grid with holes, on which each of the five methods builds different strips.
TTriStrips* MakeMethodProbe();

// Appends a strip with these vertices, Count = count (the list may be longer or shorter),
// and a colour; StripCount becomes strips (entries beyond it are uncounted).
void AddStrip(TTriStrips& mesh, const std::vector<std::int32_t>& vertices, std::int32_t count,
              float shade);
void SetStripCount(TTriStrips& mesh, std::int32_t strips);

// Sets an array field to exactly these elements.
template <class E>
void Fill(Unaligned<E*>& field, const std::vector<E>& values) {
  SetLength(field, static_cast<std::int64_t>(values.size()));
  if (!values.empty()) {
    std::memcpy(static_cast<void*>(field.get()), values.data(), values.size() * sizeof(E));
  }
}

// Every byte the host owns in an input and a block: the records, each array block from its
// header on, and each strip's index list. The item's Mark is left out.
using TSnapshot = std::vector<std::vector<unsigned char>>;
TSnapshot Snapshot(const THostInput& input, const TSetupBlock* block);

// The first Count entries of each counted strip.
std::vector<std::vector<std::int32_t>> StripVertices(const TTriStrips& mesh);

// The triangles of the strips read three at a time, degenerate ones left out, and the
// mesh's own triangles, each as its sorted corners.
using TCorners = std::array<std::int32_t, 3>;
std::set<TCorners> StripTriangles(const TTriStrips& mesh);
std::set<TCorners> MeshTriangles(const TTriStrips& mesh);

// The strips that the engine itself builds by method on a copy of mesh's triangles, on one
// thread.
std::vector<std::vector<std::int32_t>> EngineStrips(const TTriStrips& mesh, std::int32_t method);

}  // namespace lintavor::testing
