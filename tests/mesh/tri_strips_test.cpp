/*
 * Checks the mesh record's life cycle: creation with empty arrays, packed field offsets, and a
 * release that frees each array it owns. The release tests compare the tracked heap's live blocks
 * and bad releases before and after, so both a leak and a double free show up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "mesh/Deklarace.h"
#include "tests/support/tracked_heap.h"

namespace lintavor {
namespace {

using testing::BadReleases;
using testing::LiveBlocks;

TEST(TriStrips, NewRecordHasEveryArrayEmpty) {
  TTriStrips* mesh = CreateTriStrips();
  EXPECT_EQ(Length(mesh->AuxA.get()), 0);
  EXPECT_EQ(mesh->AuxB.get(), nullptr);
  EXPECT_EQ(mesh->AuxC.get(), nullptr);
  EXPECT_EQ(mesh->Vertices.get(), nullptr);
  EXPECT_EQ(mesh->Triangles.get(), nullptr);
  EXPECT_EQ(mesh->Strips.get(), nullptr);
  EXPECT_EQ(mesh->Normals.get(), nullptr);
  ReleaseTriStrips(mesh);
}

TEST(TriStrips, ArrayFieldsAreReadAtTheirPackedOffsets) {
  TTriStrips* mesh = CreateTriStrips();
  SetLength(mesh->Vertices, 2);
  SetLength(mesh->Normals, 2);
  const auto* bytes = reinterpret_cast<const unsigned char*>(mesh);
  void* at_vertices;
  void* at_normals;
  // The offset is odd (73 with 8-byte pointers), so the pointer is copied out bytewise;
  // dereferencing it in place would be a misaligned read.
  std::memcpy(&at_vertices, bytes + 3 * sizeof(void*) + 49, sizeof(void*));
  std::memcpy(&at_normals, bytes + 6 * sizeof(void*) + 49, sizeof(void*));
  EXPECT_EQ(at_vertices, mesh->Vertices.get());
  EXPECT_EQ(at_normals, mesh->Normals.get());
  ReleaseTriStrips(mesh);
}

TEST(TriStrips, ReleaseDropsEveryArrayIncludingUncountedStrips) {
  const std::set<const void*> before = LiveBlocks();
  const long bad_before = BadReleases();
  TTriStrips* mesh = CreateTriStrips();
  SetLength(mesh->AuxA, 3);
  SetLength(mesh->Triangles, 4);
  SetLength(mesh->Strips, 100);
  // Entry 50 lies beyond the StripCount of 3, so its list is freed only if release walks the whole
  // array.
  for (int i : {0, 1, 2, 50}) SetLength(mesh->Strips.get()[i].Vertices, 5);
  mesh->StripCount = 3;
  EXPECT_EQ(LiveBlocks().size(), before.size() + 8);  // the record and seven arrays
  ReleaseTriStrips(mesh);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(BadReleases(), bad_before);
}

TEST(TriStrips, ReleaseToleratesAStripCountBeyondTheArray) {
  const std::set<const void*> before = LiveBlocks();
  const long bad_before = BadReleases();
  TTriStrips* mesh = CreateTriStrips();
  SetLength(mesh->Strips, 2);
  SetLength(mesh->Strips.get()[1].Vertices, 3);
  // Only two entries exist, so a release loop bounded by StripCount would read past the array.
  mesh->StripCount = 7;
  ReleaseTriStrips(mesh);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(BadReleases(), bad_before);
}

}  // namespace
}  // namespace lintavor
