/*
 * Checks reference-counted arrays that are handled through a bare pointer to element zero, with
 * null standing for the empty array. The tests build a block, change its length or copy from it,
 * then read the reference count and the elements to see whether the block was shared, copied or
 * released. Copying the pointer alone counts nothing, so each extra holder calls AddRef, and each
 * holder ends with its own Drop. The later tests cover arrays whose elements themselves hold
 * counted lists, and calls that throw and must leave the array as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>

#include "mesh/Deklarace.h"
#include "mesh/dyn_array.h"
#include "mesh/size_refusal.h"
#include "tests/support/ref_count.h"
#include "tests/support/tracked_heap.h"

namespace lintavor {
namespace {

using testing::RefCountOf;
using testing::SharedHeapFailAt;

// The returned block has a count of one, which belongs to the caller: it must be dropped or handed
// to an owner such as a strip.
std::int32_t* MakeList(std::initializer_list<std::int32_t> values) {
  std::int32_t* list = nullptr;
  SetLength(list, static_cast<std::int64_t>(values.size()));
  std::int32_t i = 0;
  for (std::int32_t v : values) list[i++] = v;
  return list;
}

// Offsets are in bytes and may be negative, to reach the words in front of element zero. Copying
// with memcpy reads them without aliasing or alignment trouble.
std::int32_t WordAt(const void* ref, int offset) {
  std::int32_t w;
  std::memcpy(&w, static_cast<const unsigned char*>(ref) + offset, 4);
  return w;
}

TEST(DynArray, BlockLayoutHasCountAndLengthBeforeElementZero) {
  std::int32_t* list = MakeList({7, 8, 9});
  EXPECT_EQ(WordAt(list, -8), 1);
  EXPECT_EQ(WordAt(list, -4), 3);
  EXPECT_EQ(Length(list), 3);
  EXPECT_EQ(list[2], 9);
  Drop(list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(Length(list), 0);
}

TEST(DynArray, GrowKeepsElementsAndZeroFillsTheRest) {
  std::int32_t* list = MakeList({5, 6});
  SetLength(list, 4);
  ASSERT_EQ(Length(list), 4);
  EXPECT_EQ(list[0], 5);
  EXPECT_EQ(list[1], 6);
  EXPECT_EQ(list[2], 0);
  EXPECT_EQ(list[3], 0);
  SetLength(list, 0);
  EXPECT_EQ(list, nullptr);
}

TEST(DynArray, SettingTheLengthOfASharedBlockMakesAPrivateCopy) {
  std::int32_t* mine = MakeList({1, 2, 3});
  std::int32_t* other = mine;
  AddRef(other);
  ASSERT_EQ(RefCountOf(mine), 2);
  SetLength(mine, 5);
  EXPECT_NE(mine, other);
  EXPECT_EQ(RefCountOf(other), 1);
  EXPECT_EQ(RefCountOf(mine), 1);
  EXPECT_EQ(Length(other), 3);
  EXPECT_EQ(other[2], 3);
  EXPECT_EQ(Length(mine), 5);
  EXPECT_EQ(mine[2], 3);
  EXPECT_EQ(mine[4], 0);
  Drop(mine);
  Drop(other);
}

TEST(DynArray, CopyFirstIsLimitedByTheSourceLength) {
  std::int32_t* src = MakeList({4, 5, 6});
  struct Case {
    std::int64_t n;
    std::int32_t expected;
  };
  // The length copied is n held between 0 and the source's 3: 5 gives 3, and -1 gives 0, which
  // leaves null. The target starts with an element of its own, so its old contents must be
  // replaced.
  for (Case c : {Case{5, 3}, Case{2, 2}, Case{0, 0}, Case{-1, 0}}) {
    std::int32_t* dst = MakeList({99});
    CopyFirst(dst, src, c.n);
    EXPECT_EQ(Length(dst), c.expected) << "n = " << c.n;
    if (c.expected == 0) {
      EXPECT_EQ(dst, nullptr);
    }
    for (std::int32_t i = 0; i < c.expected; ++i) EXPECT_EQ(dst[i], src[i]);
    if (dst != nullptr) {
      EXPECT_EQ(RefCountOf(dst), 1);
    }
    Drop(dst);
  }
  std::int32_t* from_empty = nullptr;
  CopyFirst(from_empty, static_cast<const std::int32_t*>(nullptr), 4);
  EXPECT_EQ(from_empty, nullptr);
  Drop(src);
}

TEST(DynArray, NegativeOrOverflowingLengthIsASizeRefusal) {
  std::int32_t* list = MakeList({1});
  EXPECT_THROW(SetLength(list, -1), TSizeRefusal);
  // 2^31 is one more than the largest signed 32-bit length.
  EXPECT_THROW(SetLength(list, std::int64_t{1} << 31), TSizeRefusal);
  TVertex* vertices = nullptr;
  EXPECT_THROW(SetLength(vertices, std::int64_t{0x7FFFFFFF} * 4), TSizeRefusal);
  ASSERT_EQ(Length(list), 1);
  EXPECT_EQ(list[0], 1);
  Drop(list);
}

TEST(DynArray, StripCopiesShareTheirVertexListsAndDropThemLast) {
  TStrip* strips = nullptr;
  SetLength(strips, 2);
  EXPECT_EQ(strips[1].Count, 0);
  EXPECT_EQ(strips[1].Color[3], 0.0f);
  EXPECT_EQ(strips[1].Vertices.get(), nullptr);
  std::int32_t* list = MakeList({1, 2, 3});
  // The strip takes over the count MakeList gave, without adding one, so this test never drops the
  // list itself.
  strips[0].Vertices = list;
  strips[0].Count = 3;

  TStrip* copy = nullptr;
  CopyFirst(copy, strips, 2);
  EXPECT_EQ(copy[0].Vertices.get(), list);
  EXPECT_EQ(RefCountOf(list), 2);

  Drop(strips);
  EXPECT_EQ(RefCountOf(list), 1);
  SetLength(copy, 1);  // private block: shrinking drops nothing that is kept
  EXPECT_EQ(RefCountOf(list), 1);
  EXPECT_EQ(copy[0].Vertices.get()[2], 3);
  Drop(copy);  // last holder: releases the list too (leak checkers would notice otherwise)
}

TEST(DynArray, ShrinkingAStripArrayDropsTheListsThatFallAway) {
  TStrip* strips = nullptr;
  SetLength(strips, 3);
  std::int32_t* kept = MakeList({1});
  std::int32_t* cut = MakeList({2});
  AddRef(cut);  // a second holder, so the drop can be observed
  strips[0].Vertices = kept;
  strips[2].Vertices = cut;
  // Element 2 gives up its hold on cut, taking the count from 2 to 1. Element 1 never got a list,
  // so a null one falls away too.
  SetLength(strips, 1);
  EXPECT_EQ(RefCountOf(cut), 1);
  EXPECT_EQ(strips[0].Vertices.get(), kept);
  Drop(cut);
  Drop(strips);
}

TEST(DynArray, SetLengthForOverwriteKeepsOldElementsAndCopiesASharedBlock) {
  std::int32_t* list = nullptr;
  SetLengthForOverwrite(list, 3);
  ASSERT_EQ(Length(list), 3);
  // Elements are written before they are read, and after the growth only old ones are checked,
  // because this call is not expected to zero new ones.
  for (std::int32_t i = 0; i < 3; ++i) list[i] = 10 + i;
  SetLengthForOverwrite(list, 1000);
  ASSERT_EQ(Length(list), 1000);
  EXPECT_EQ(RefCountOf(list), 1);
  EXPECT_EQ(list[0], 10);
  EXPECT_EQ(list[2], 12);

  std::int32_t* other = list;
  AddRef(other);
  // Even a shorter length needs a private copy here, as the other holder must still see all 1000
  // elements.
  SetLengthForOverwrite(list, 2);
  EXPECT_NE(list, other);
  EXPECT_EQ(RefCountOf(list), 1);
  EXPECT_EQ(RefCountOf(other), 1);
  ASSERT_EQ(Length(list), 2);
  EXPECT_EQ(list[1], 11);
  ASSERT_EQ(Length(other), 1000);
  EXPECT_EQ(other[2], 12);

  EXPECT_THROW(SetLengthForOverwrite(list, -1), TSizeRefusal);
  EXPECT_THROW(SetLengthForOverwrite(list, std::int64_t{1} << 31), TSizeRefusal);
  ASSERT_EQ(Length(list), 2);
  EXPECT_EQ(list[0], 10);
  SetLengthForOverwrite(list, 0);
  EXPECT_EQ(list, nullptr);
  Drop(other);
}

TEST(DynArray, FailedAllocationLeavesTheArrayIntact) {
  std::int32_t* list = MakeList({1, 2});
  // Set after MakeList so that the allocation made for growing is the one that fails.
  SharedHeapFailAt(1);
  EXPECT_THROW(SetLength(list, 1000), std::bad_alloc);
  ASSERT_EQ(Length(list), 2);
  EXPECT_EQ(list[1], 2);
  SharedHeapFailAt(0);
  Drop(list);
}

}  // namespace
}  // namespace lintavor
