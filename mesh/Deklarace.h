// The mesh record of data type 23 and its arrays, in the packed layout that the host and
// every module read and write. Pointer fields are pointer-sized, 32-bit fields 32-bit, and
// fields follow each other without gaps; Unaligned<> makes every access well-defined.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mesh/dyn_array.h"
#include "mesh/unaligned.h"

namespace lintavor {

constexpr std::int32_t kTriStripsDataType = 23;

// One vertex or one normal. The module copies these as opaque 24-byte units; the host
// stand-in reads them as three doubles.
struct TVertex {
  double X, Y, Z;
};
static_assert(sizeof(TVertex) == 24);

// Three vertex indices, the triangle's corners in order.
struct TTriangle {
  std::int32_t V[3];
  std::int32_t& operator[](int k) { return V[k]; }
  std::int32_t operator[](int k) const { return V[k]; }
};
static_assert(sizeof(TTriangle) == 12);

using AVertex = TVertex*;
using ATriangle = TTriangle*;
using AVertexIndex = std::int32_t*;  // a strip's vertex index list
using AByte = std::uint8_t*;

struct TStrip {
  Unaligned<std::int32_t> Count;     // entries of Vertices that belong to the strip
  Unaligned<float> Color[4];         // components 0 to 2 set, 3 stays 0
  Unaligned<AVertexIndex> Vertices;  // owned by the strip
};
using AStrip = TStrip*;

struct TTriStrips {
  Unaligned<AByte> AuxA;
  Unaligned<AByte> AuxB;
  Unaligned<AByte> AuxC;
  Unaligned<std::int32_t> VertexCount;
  Unaligned<std::int32_t> TriangleCount;
  unsigned char AuxBlock[36];
  Unaligned<std::int32_t> StripCount;
  Unaligned<std::uint8_t> HasNormals;
  Unaligned<AVertex> Vertices;
  Unaligned<ATriangle> Triangles;
  Unaligned<AStrip> Strips;
  Unaligned<AVertex> Normals;
};

constexpr std::size_t kPtr = sizeof(void*);
static_assert(sizeof(TStrip) == 20 + kPtr);
static_assert(offsetof(TStrip, Count) == 0 && offsetof(TStrip, Color) == 4 &&
              offsetof(TStrip, Vertices) == 20);
static_assert(sizeof(TTriStrips) == 49 + 7 * kPtr);
static_assert(offsetof(TTriStrips, AuxA) == 0 && offsetof(TTriStrips, AuxB) == kPtr &&
              offsetof(TTriStrips, AuxC) == 2 * kPtr &&
              offsetof(TTriStrips, VertexCount) == 3 * kPtr &&
              offsetof(TTriStrips, TriangleCount) == 3 * kPtr + 4 &&
              offsetof(TTriStrips, AuxBlock) == 3 * kPtr + 8 &&
              offsetof(TTriStrips, StripCount) == 3 * kPtr + 44 &&
              offsetof(TTriStrips, HasNormals) == 3 * kPtr + 48 &&
              offsetof(TTriStrips, Vertices) == 3 * kPtr + 49 &&
              offsetof(TTriStrips, Triangles) == 4 * kPtr + 49 &&
              offsetof(TTriStrips, Strips) == 5 * kPtr + 49 &&
              offsetof(TTriStrips, Normals) == 6 * kPtr + 49);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TTriStrips) == 77 && sizeof(TStrip) == 24);
static_assert(offsetof(TTriStrips, Vertices) == 61 && offsetof(TTriStrips, Normals) == 73);
#else
static_assert(sizeof(TTriStrips) == 105 && sizeof(TStrip) == 28);
static_assert(offsetof(TTriStrips, Vertices) == 73 && offsetof(TTriStrips, Normals) == 97);
#endif

// A strip element holds its Vertices list: copies share it, dropped elements release it.
template <>
struct InnerRefs<TStrip> {
  static constexpr bool kHas = true;
  static void Add(TStrip* first, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) AddRef(first[i].Vertices.get());
  }
  static void Drop(TStrip* first, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) lintavor::Drop(first[i].Vertices);
  }
};

// A new record from the shared heap: every field zero, every array empty.
TTriStrips* CreateTriStrips();

// Drops AuxA, AuxB, AuxC, Vertices, Normals and Triangles, then each counted strip's
// Vertices, then Strips, and releases the record itself. Null is ignored.
void ReleaseTriStrips(TTriStrips* mesh);

}  // namespace lintavor
