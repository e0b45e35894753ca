// The C library through the shared liblintavor, as a program links it: refusals with each
// result code, the bound, the forms of the output on small known meshes, unstripify, and
// the allocator hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/api/api_calls.h"

namespace lintavor::testing {
namespace {

// Tests the 32-bit C functions, and a few 16-bit ones, by their visible contract: result codes,
// buffer contents and allocator use. Buffers are filled beforehand with a marker value, so a test
// can tell what a call wrote from what it left alone. The first tests cover refusals, exact output
// on a small grid and the output bounds; the next ones turn strips back into triangles and compare
// windings. The last group installs a counting allocator around each test and checks failures,
// leaks and the number of blocks taken.
constexpr unsigned int kCanary = 0xA5A5A5A5u;

// The 2-by-2 grid: T0 = (0, 1, 4), T1 = (0, 4, 3), T2 = (1, 2, 5), T3 = (1, 5, 4),
// T4 = (3, 4, 7), T5 = (3, 7, 6), T6 = (4, 5, 8), T7 = (4, 8, 7).
const std::vector<unsigned int> kGrid = Indices(meshgen::Grid(2, 2));
// RN's strips on it, as the module builds them.
const std::vector<unsigned int> kGridRnStrip0 = {2, 5, 1, 5, 4, 8, 4, 7, 4, 3, 4, 0, 1};
// This strip is T5 alone, started at its second corner. The other seven triangles are in strip 0:
// its 13 indices make 11 windows of three, of which four repeat a vertex, such as (5, 1, 5), and
// count as no triangle.
const std::vector<unsigned int> kGridRnStrip1 = {7, 6, 3};

struct TBadInput {
  const char* Name;
  std::vector<unsigned int> Indices;
  std::size_t VertexCount;
  int Method;
  unsigned int RestartIndex;
  int Expected;
};

// Lets GoogleTest name the case in a failure instead of dumping the struct's bytes.
void PrintTo(const TBadInput& c, std::ostream* os) { *os << c.Name; }

class ApiBadInput : public ::testing::TestWithParam<TBadInput> {};

// Every form refuses the input with the same code, and writes nothing: neither into the
// destination nor into *written.
TEST_P(ApiBadInput, IsRefusedWithItsCodeAndNothingWritten) {
  const TBadInput& c = GetParam();
  const std::size_t n = c.Indices.size();
  // Eight canaries beyond the bound, so that the buffer is not empty even for inputs too short to
  // make a triangle.
  std::vector<unsigned int> destination(lintavor_stripify_bound(n) + 8, kCanary);
  std::size_t written = 12345;
  EXPECT_EQ(lintavor_stripify(destination.data(), &written, c.Indices.data(), n, c.VertexCount,
                              c.Method, c.RestartIndex),
            c.Expected);
  // Only the restart form takes a restart index. The other two would accept an input whose sole
  // defect is that index, so they are skipped for it.
  if (c.Expected != LINTAVOR_E_RESTART_INDEX) {
    EXPECT_EQ(lintavor_stripify_joined(destination.data(), &written, c.Indices.data(), n,
                                       c.VertexCount, c.Method),
              c.Expected);
    std::vector<std::size_t> offsets(lintavor_strip_count_bound(n) + 1, kCanary);
    std::vector<float> colors(4 * lintavor_strip_count_bound(n), 9.0f);
    EXPECT_EQ(lintavor_stripify_strips(destination.data(), offsets.data(), colors.data(), &written,
                                       c.Indices.data(), n, c.VertexCount, c.Method, 1),
              c.Expected);
    EXPECT_TRUE(
        std::all_of(offsets.begin(), offsets.end(), [](std::size_t v) { return v == kCanary; }));
    EXPECT_TRUE(std::all_of(colors.begin(), colors.end(), [](float v) { return v == 9.0f; }));
  }
  // The same variable went through all the calls above, so one check shows that none of them
  // changed it.
  EXPECT_EQ(written, 12345u);
  EXPECT_TRUE(std::all_of(destination.begin(), destination.end(),
                          [](unsigned int v) { return v == kCanary; }));
  // Guards against a code that falls back on the text for success.
  EXPECT_STRNE(lintavor_error_message(c.Expected), lintavor_error_message(LINTAVOR_OK));
}

// Each row up to the last three has a single defect, so its code is unambiguous. In the row with
// the used restart index, 8 is a corner of T6 and T7; in the row with index ~0u the restart index
// is 5, which keeps the two checks apart.
INSTANTIATE_TEST_SUITE_P(
    Codes, ApiBadInput,
    ::testing::Values(
        TBadInput{"method -1", kGrid, 9, -1, ~0u, LINTAVOR_E_METHOD},
        TBadInput{"method 5", kGrid, 9, 5, ~0u, LINTAVOR_E_METHOD},
        TBadInput{"four indices", {0, 1, 2, 3}, 4, LINTAVOR_LNLN, ~0u, LINTAVOR_E_INDEX_COUNT},
        TBadInput{"one index", {0}, 1, LINTAVOR_RN, ~0u, LINTAVOR_E_INDEX_COUNT},
        TBadInput{"vertex count above 2^31 - 1",
                  {0, 1, 2},
                  std::size_t{1} << 31,
                  LINTAVOR_LNLN,
                  ~0u,
                  LINTAVOR_E_TOO_LARGE},
        TBadInput{"index equal to the vertex count",
                  {0, 1, 9},
                  9,
                  LINTAVOR_LNLS,
                  ~0u,
                  LINTAVOR_E_INDEX_RANGE},
        TBadInput{"index ~0u", {0, ~0u, 1}, 9, LINTAVOR_LNLS, 5, LINTAVOR_E_INDEX_RANGE},
        TBadInput{"no vertices", {0, 0, 0}, 0, LINTAVOR_RN, ~0u, LINTAVOR_E_INDEX_RANGE},
        TBadInput{"restart index used", kGrid, 9, LINTAVOR_LNLN, 8, LINTAVOR_E_RESTART_INDEX},
        // The first failing check decides: method, then count, size, range, restart.
        TBadInput{"bad method and count", {0, 1}, 9, 7, ~0u, LINTAVOR_E_METHOD},
        TBadInput{
            "bad count and range", {0, 1, 2, 99}, 9, LINTAVOR_RN, ~0u, LINTAVOR_E_INDEX_COUNT},
        TBadInput{"bad range and restart", {0, 1, 99}, 9, LINTAVOR_RN, 0, LINTAVOR_E_INDEX_RANGE}));

TEST(Api, MoreTrianglesThanTheEngineTakesAreRefusedBeforeAnyIndexIsRead) {
  // Past LINTAVOR_MAX_TRIANGLES the count alone refuses the call; the buffer is not read.
  const std::size_t count = (std::size_t{LINTAVOR_MAX_TRIANGLES} + 1) * 3;
  // Holds three indices although count claims far more. A call that read the indices before
  // checking the count would run off the end of this array.
  const unsigned int one[3] = {0, 1, 2};
  unsigned int destination[4] = {kCanary, kCanary, kCanary, kCanary};
  std::size_t written = 7;
  EXPECT_EQ(lintavor_stripify(destination, &written, one, count, 3, LINTAVOR_RN, ~0u),
            LINTAVOR_E_TOO_LARGE);
  EXPECT_EQ(lintavor_stripify_joined(destination, &written, one, count, 3, LINTAVOR_RN),
            LINTAVOR_E_TOO_LARGE);
  EXPECT_EQ(written, 7u);
  EXPECT_EQ(destination[0], kCanary);
}

TEST(Api, NullBuffersAreRefused) {
  unsigned int destination[6];
  std::size_t written = 0;
  // Two entries are enough for the single strip that one triangle can give, and its closing
  // offset.
  std::size_t offsets[2];
  EXPECT_EQ(lintavor_stripify(nullptr, &written, kGrid.data(), 3, 9, 0, ~0u),
            LINTAVOR_E_NULL_ARGUMENT);
  EXPECT_EQ(lintavor_stripify(destination, nullptr, kGrid.data(), 3, 9, 0, ~0u),
            LINTAVOR_E_NULL_ARGUMENT);
  EXPECT_EQ(lintavor_stripify(destination, &written, nullptr, 3, 9, 0, ~0u),
            LINTAVOR_E_NULL_ARGUMENT);
  EXPECT_EQ(lintavor_stripify_joined(destination, nullptr, kGrid.data(), 3, 9, 0),
            LINTAVOR_E_NULL_ARGUMENT);
  // The colours are null in both strips calls and are not the cause of the refusal: the buffer is
  // optional, as the accepted empty call below shows. Here the missing offsets are the cause, and
  // in the next call the missing count.
  EXPECT_EQ(
      lintavor_stripify_strips(destination, nullptr, nullptr, &written, kGrid.data(), 3, 9, 0, 1),
      LINTAVOR_E_NULL_ARGUMENT);
  EXPECT_EQ(
      lintavor_stripify_strips(destination, offsets, nullptr, nullptr, kGrid.data(), 3, 9, 0, 1),
      LINTAVOR_E_NULL_ARGUMENT);
  // No triangles need no buffers but the counts.
  EXPECT_EQ(lintavor_stripify(nullptr, &written, nullptr, 0, 0, 0, ~0u), LINTAVOR_OK);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(lintavor_stripify_strips(nullptr, offsets, nullptr, &written, nullptr, 0, 0, 0, 1),
            LINTAVOR_OK);
  EXPECT_EQ(written, 0u);
  // Even without strips the closing offset is written, so a reader can take offsets[0] as the
  // total length.
  EXPECT_EQ(offsets[0], 0u);
}

TEST(Api, EveryCodeHasItsOwnMessage) {
  std::set<std::string> messages;
  // The codes run downwards from LINTAVOR_OK, hence the decrement. Two codes with the same text
  // would collapse in the set and leave fewer than eight entries.
  for (int code = LINTAVOR_OK; code >= LINTAVOR_E_OUT_OF_MEMORY; --code) {
    messages.insert(lintavor_error_message(code));
  }
  EXPECT_EQ(messages.size(), 8u);
  EXPECT_STREQ(lintavor_error_message(LINTAVOR_E_OUT_OF_MEMORY), "out of memory");
  // A positive number and one far below the range are both unknown to the library, which still
  // returns a text rather than null.
  EXPECT_STREQ(lintavor_error_message(1), "unknown result code");
  EXPECT_STREQ(lintavor_error_message(-100), "unknown result code");
}

TEST(Api, TheSizeRefusalNamesTheHeadersLimits) {
  // The expected text is built from the header's macros, so changing a limit without the message,
  // or the message without the limit, fails here.
  EXPECT_EQ(std::string(lintavor_error_message(LINTAVOR_E_TOO_LARGE)),
            "more than " + std::to_string(LINTAVOR_MAX_TRIANGLES) + " triangles, or more than " +
                std::to_string(LINTAVOR_MAX_VERTICES) + " vertices (" +
                std::to_string(LINTAVOR_MAX_VERTICES16) + " with 16-bit indices)");
}

TEST(Api, GridByRnInEachForm) {
  // The restart index 99 lies well outside the nine vertices, so a cut is easy to tell from a
  // vertex in the output.
  TBuffer restart = Restart(kGrid, 9, LINTAVOR_RN, 99);
  std::vector<unsigned int> expected = kGridRnStrip0;
  expected.push_back(99);
  expected.insert(expected.end(), kGridRnStrip1.begin(), kGridRnStrip1.end());
  EXPECT_EQ(restart.Result, LINTAVOR_OK);
  EXPECT_EQ(restart.Indices, expected);

  // Strip 0 has 13 indices: its last and the next one's first, and that first again, so
  // that strip 1 starts at position 16.
  expected = kGridRnStrip0;
  // The start at 16 matters because it is even: unstripify flips the triangle at each odd
  // position, so 7, 6, 3 keeps its winding. With only the two indices 1 and 7 between the strips
  // it would start at 15 and come out reversed.
  expected.insert(expected.end(), {1, 7, 7});
  expected.insert(expected.end(), kGridRnStrip1.begin(), kGridRnStrip1.end());
  EXPECT_EQ(Joined(kGrid, 9, LINTAVOR_RN).Indices, expected);

  const TStrips strips = Strips(kGrid, 9, LINTAVOR_RN, 1);
  EXPECT_EQ(strips.Strips, (std::vector<std::vector<unsigned int>>{kGridRnStrip0, kGridRnStrip1}));
  // Four floats for each of the two strips. Asserted because the loops below index the vector
  // directly.
  ASSERT_EQ(strips.Colors.size(), 8u);
  for (int s = 0; s < 2; ++s) {
    for (int c = 0; c < 3; ++c) {
      // The first three components lie in the half-open range from one half to five sixths, and
      // the fourth is exactly 0.
      EXPECT_GE(strips.Colors[4 * s + c], 0.5f);
      EXPECT_LT(strips.Colors[4 * s + c], 5.0f / 6);
    }
    EXPECT_EQ(strips.Colors[4 * s + 3], 0.0f);
  }
}

TEST(Api, ColoursFollowTheSeedAndStripsDoNot) {
  const std::vector<unsigned int> sphere = Indices(meshgen::Sphere(12, 16));
  const TStrips one = Strips(sphere, 12 * 16, LINTAVOR_LS, 1);
  const TStrips again = Strips(sphere, 12 * 16, LINTAVOR_LS, 1);
  const TStrips other = Strips(sphere, 12 * 16, LINTAVOR_LS, 2);
  // With a single strip there would be little for the colours to differ in, so the mesh has to
  // give several.
  ASSERT_GT(one.Strips.size(), 1u);
  EXPECT_EQ(one, again);
  EXPECT_EQ(one.Strips, other.Strips);
  // Only the seed changed between the two calls, so the colours must differ while the strips,
  // compared above, stay the same.
  EXPECT_NE(one.Colors, other.Colors);
}

// Meshes on which the output comes near the bound, or follows it: isolated triangles are
// the worst case of both forms (three indices per strip, three more per seam).
struct TBoundCase {
  const char* Name;
  meshgen::TMeshData Mesh;
};

void PrintTo(const TBoundCase& c, std::ostream* os) { *os << c.Name; }

// Triangle t gets the vertices 3t, 3t + 1 and 3t + 2, so for n = 2 they are (0, 1, 2) and (3, 4,
// 5). No vertex is shared, so no two triangles can join into a strip.
meshgen::TMeshData Isolated(std::int32_t n) {
  meshgen::TMeshData mesh;
  mesh.VertexCount = 3 * n;
  for (std::int32_t t = 0; t < n; ++t)
    mesh.Triangles.push_back(TTriangle{{3 * t, 3 * t + 1, 3 * t + 2}});
  return mesh;
}

class ApiBound : public ::testing::TestWithParam<TBoundCase> {};

TEST_P(ApiBound, EveryFormStaysWithinItAndWritesNothingPastWhatItReports) {
  const meshgen::TMeshData& mesh = GetParam().Mesh;
  const std::vector<unsigned int> indices = Indices(mesh);
  const std::size_t bound = lintavor_stripify_bound(indices.size());
  // Pins the formula itself: 1,500 indices give a bound of 3,000.
  EXPECT_EQ(bound, 2 * indices.size());
  for (int method = LINTAVOR_RN; method <= LINTAVOR_LNLS; ++method) {
    for (int form = 0; form < 3; ++form) {
      // The destination is exactly the bound, with canaries behind it.
      std::vector<unsigned int> buffer(bound + 4, kCanary);
      // One entry per possible strip, one for the closing offset, and four canaries behind them.
      std::vector<std::size_t> offsets(lintavor_strip_count_bound(indices.size()) + 1 + 4, kCanary);
      std::size_t written = 0;
      int result = 0;
      // Form 0 is the restart form, form 1 the joined form, and form 2 the separate strips without
      // colours.
      if (form == 0) {
        result = lintavor_stripify(buffer.data(), &written, indices.data(), indices.size(),
                                   mesh.VertexCount, method, ~0u);
      } else if (form == 1) {
        result = lintavor_stripify_joined(buffer.data(), &written, indices.data(), indices.size(),
                                          mesh.VertexCount, method);
      } else {
        result =
            lintavor_stripify_strips(buffer.data(), offsets.data(), nullptr, &written,
                                     indices.data(), indices.size(), mesh.VertexCount, method, 1);
        // At this point written is the number of strips. The call fills one offset more than that,
        // so the canaries start at written + 1.
        EXPECT_TRUE(std::all_of(offsets.begin() + static_cast<std::ptrdiff_t>(written) + 1,
                                offsets.end(), [](std::size_t v) { return v == kCanary; }));
        // Replaces the strip count by the closing offset, the total of vertices written, so that
        // the checks below can treat all three forms alike.
        written = offsets[written];
      }
      ASSERT_EQ(result, LINTAVOR_OK);
      EXPECT_LE(written, bound);
      EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(written), buffer.end(),
                              [](unsigned int v) { return v == kCanary; }))
          << "method " << method << " form " << form;
    }
  }
}

// The soups and the non-manifold mix are there beside the regular meshes because output that is
// cut into many short strips comes closer to the bound.
INSTANTIATE_TEST_SUITE_P(
    Meshes, ApiBound,
    ::testing::Values(TBoundCase{"isolated", Isolated(500)}, TBoundCase{"one", Isolated(1)},
                      TBoundCase{"grid", meshgen::Grid(30, 20)},
                      TBoundCase{"shuffled", meshgen::Shuffled(meshgen::Grid(30, 20), 3)},
                      TBoundCase{"nonmanifold", meshgen::NonManifoldMix(12, 9)},
                      TBoundCase{"soup", meshgen::RandomSoup(3000, 200, 4)},
                      TBoundCase{"dense soup", meshgen::RandomSoup(3000, 12, 5)}));

// With 500 strips of three indices and 499 seams of three more, the length is 1500 + 1497 = 2997.
// The bound is 3000, and the three missing indices are the seam that the last strip does not need.
TEST(Api, IsolatedTrianglesFillTheJoinedFormToTheBoundLessThree) {
  const std::vector<unsigned int> indices = Indices(Isolated(500));
  EXPECT_EQ(Joined(indices, 1500, LINTAVOR_RN).Indices.size(),
            lintavor_stripify_bound(indices.size()) - 3);
}

// Each triangle as its corners rotated so that the least comes first: the same triangle
// with the same winding whatever corner it starts at.
std::multiset<std::array<unsigned int, 3>> Oriented(const std::vector<unsigned int>& list) {
  // A multiset, so that a triangle given twice or lost once shows up as a difference; a plain set
  // would hide it.
  std::multiset<std::array<unsigned int, 3>> triangles;
  for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
    std::array<unsigned int, 3> c = {list[t], list[t + 1], list[t + 2]};
    // Rotation keeps the cyclic order: (4, 1, 2) becomes (1, 2, 4), while the reversed (4, 2, 1)
    // becomes (1, 4, 2) and stays distinct. Sorting the corners would lose that difference.
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    triangles.insert(c);
  }
  return triangles;
}

TEST(Api, UnstripifyGivesBackAnOrientedMeshWithItsWinding) {
  const meshgen::TMeshData sphere = meshgen::Sphere(20, 30);
  const std::vector<unsigned int> indices = Indices(sphere);
  for (int method = LINTAVOR_RN; method <= LINTAVOR_LNLS; ++method) {
    for (const TBuffer& strips : {Restart(indices, sphere.VertexCount, method),
                                  Joined(indices, sphere.VertexCount, method)}) {
      std::vector<unsigned int> list(lintavor_unstripify_bound(strips.Indices.size()), kCanary);
      // Both forms are read with ~0u as the restart index. It cuts the first form and does not
      // occur in the second, whose seams vanish as degenerate triangles.
      list.resize(
          lintavor_unstripify(list.data(), strips.Indices.data(), strips.Indices.size(), ~0u));
      // Compared as multisets because strips give the triangles back in another order than the
      // mesh lists them.
      EXPECT_EQ(Oriented(list), Oriented(indices)) << "method " << method;
    }
  }
}

TEST(Api, UnstripifyFlipsOddTrianglesLeavesOutDegenerateOnesAndRestartsTheParity) {
  // The windows are (0, 1, 2), kept; (1, 2, 3), odd and so turned into 2, 1, 3; then (2, 3, 3) and
  // (3, 3, 4), dropped. After the cut, (5, 6, 7) is kept although it starts at the odd position 7,
  // because the count begins anew, and (6, 7, 8) becomes 7, 6, 8.
  const std::vector<unsigned int> strips = {0, 1, 2, 3, 3, 4, ~0u, 5, 6, 7, 8};
  std::vector<unsigned int> list(lintavor_unstripify_bound(strips.size()), kCanary);
  // Eleven indices have at most nine windows of three, and each can give three output indices. The
  // restart index is not discounted.
  EXPECT_EQ(list.size(), 27u);
  list.resize(lintavor_unstripify(list.data(), strips.data(), strips.size(), ~0u));
  EXPECT_EQ(list, (std::vector<unsigned int>{0, 1, 2, 2, 1, 3, 5, 6, 7, 7, 6, 8}));
  EXPECT_EQ(lintavor_unstripify_bound(2), 0u);
  EXPECT_EQ(lintavor_unstripify(nullptr, strips.data(), 2, ~0u), 0u);
}

TEST(Api, UnstripifyOfANullBufferWritesNothingAndGivesZero) {
  const std::vector<unsigned int> strips = {0, 1, 2, 3, 4};
  // Sized for the nine indices that five strip indices can give, so a call that wrongly wrote
  // would stay inside the array and show in list[0].
  unsigned int list[9] = {kCanary, kCanary, kCanary};
  EXPECT_EQ(lintavor_unstripify(nullptr, strips.data(), strips.size(), ~0u), 0u);
  EXPECT_EQ(lintavor_unstripify(list, nullptr, strips.size(), ~0u), 0u);
  EXPECT_EQ(list[0], kCanary);
  const unsigned short strips16[4] = {0, 1, 2, 3};
  unsigned short list16[6] = {7};
  EXPECT_EQ(lintavor_unstripify16(nullptr, strips16, 4, 0xFFFF), 0u);
  EXPECT_EQ(lintavor_unstripify16(list16, nullptr, 4, 0xFFFF), 0u);
  EXPECT_EQ(list16[0], 7u);
}

// The exact bound is three times the count less two. The largest count for which that still fits
// is SIZE_MAX / 3 + 2; with one more the product would wrap to a small number, and a caller would
// allocate far too little.
TEST(Api, BoundsSaturateInsteadOfWrapping) {
  const struct {
    std::size_t Count, Unstripify;
  } cases[] = {
      {0, 0},
      {2, 0},
      {3, 3},
      {SIZE_MAX / 3 + 2, SIZE_MAX / 3 * 3},
      {SIZE_MAX / 3 + 3, SIZE_MAX},
      {SIZE_MAX / 2, SIZE_MAX},
      {SIZE_MAX, SIZE_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lintavor_unstripify_bound(c.Count), c.Unstripify) << c.Count;
  }
  // Doubling SIZE_MAX would wrap as well, so this bound also stops at the largest value.
  EXPECT_EQ(lintavor_stripify_bound(SIZE_MAX), SIZE_MAX);
}

// An allocator hook that counts what is live and fails the fail_at-th allocation.
struct THook {
  // Blocks handed out and not yet returned. The counters are static because the library takes
  // plain function pointers, which carry no object.
  static inline long live = 0;
  static inline long allocations = 0;
  // Counted from 1; 0 means that no allocation fails.
  static inline long fail_at = 0;
  static void* Allocate(std::size_t n) {
    // Counted before the failure test, so a refused request is included. The loop over failures
    // relies on this to tell whether the k-th request was reached.
    ++allocations;
    if (fail_at > 0 && allocations == fail_at) return nullptr;
    ++live;
    return std::malloc(n);
  }
  static void Deallocate(void* block) {
    // Lowered on each call, so a block released twice, or a null passed in, would show as a
    // negative count.
    --live;
    std::free(block);
  }
  static void Reset(long fail) {
    live = 0;
    allocations = 0;
    fail_at = fail;
  }
};

// The most blocks a call takes, whatever its strips: the engine's tables and, for 16-bit
// indices, their widened copy and one list for the open strip.
constexpr long kMostAllocations = 16;

class ApiAllocator : public ::testing::Test {
 protected:
  void SetUp() override { lintavor_set_allocator(THook::Allocate, THook::Deallocate); }
  // The allocator set here stays in force until it is replaced, so it is reset for the tests that
  // run afterwards.
  void TearDown() override { lintavor_set_allocator(nullptr, nullptr); }
};

TEST_F(ApiAllocator, FailingEachAllocationInTurnGivesOutOfMemoryAndLeavesNothing) {
  const meshgen::TMeshData mesh = meshgen::NonManifoldMix(8, 6);
  const std::vector<unsigned int> indices = Indices(mesh);
  for (int form = 0; form < 3; ++form) {
    // The expected results are made on the default heap, before the hook is installed, so they do
    // not depend on what is being tested.
    lintavor_set_allocator(nullptr, nullptr);
    const TBuffer restart = Restart(indices, mesh.VertexCount, LINTAVOR_LNLN);
    const TBuffer joined = Joined(indices, mesh.VertexCount, LINTAVOR_LNLN);
    const TStrips strips = Strips(indices, mesh.VertexCount, LINTAVOR_LNLN, 3);
    lintavor_set_allocator(THook::Allocate, THook::Deallocate);
    THook::Reset(0);
    long needed = 0;
    // Has no end condition, because the number of allocations is not known beforehand. If a call
    // makes five, the rounds k = 1 to 5 each fail one of them, and round 6 succeeds with needed =
    // 5.
    for (long k = 1;; ++k) {
      THook::Reset(k);
      std::vector<unsigned int> destination(lintavor_stripify_bound(indices.size()), kCanary);
      std::size_t written = 0;
      int result = 0;
      if (form == 0) {
        result = lintavor_stripify(destination.data(), &written, indices.data(), indices.size(),
                                   mesh.VertexCount, LINTAVOR_LNLN, ~0u);
      } else if (form == 1) {
        result = lintavor_stripify_joined(destination.data(), &written, indices.data(),
                                          indices.size(), mesh.VertexCount, LINTAVOR_LNLN);
      } else {
        // The helper brings its own buffers, so destination stays unused in this form; the checks
        // on its contents are limited to the first two forms.
        const TStrips hooked = Strips(indices, mesh.VertexCount, LINTAVOR_LNLN, 3);
        result = hooked.Result;
        if (result == LINTAVOR_OK) {
          EXPECT_EQ(hooked, strips);
        }
      }
      // Checked after failed rounds and after the successful one: whatever was allocated before
      // the failure has to be returned too.
      EXPECT_EQ(THook::live, 0) << "allocation " << k << " failed, form " << form;
      // Fewer requests than k means that the failing one was never reached, so this round ran
      // undisturbed and ends the loop.
      if (THook::allocations < k) {
        // Every allocation succeeded: the call did its work on the hook's memory.
        ASSERT_EQ(result, LINTAVOR_OK);
        needed = k - 1;
        if (form < 2) {
          destination.resize(written);
          EXPECT_EQ(destination, (form == 0 ? restart : joined).Indices);
        }
        break;
      }
      // Reached only when the k-th allocation was refused. A call that hid the failure and
      // reported success would be stopped here.
      ASSERT_EQ(result, LINTAVOR_E_OUT_OF_MEMORY) << "allocation " << k << ", form " << form;
      if (form < 2) {
        EXPECT_TRUE(std::all_of(destination.begin(), destination.end(),
                                [](unsigned int v) { return v == kCanary; }));
      }
    }
    // The engine's tables, each failed in turn.
    EXPECT_GE(needed, 4) << "form " << form;
    EXPECT_LE(needed, kMostAllocations) << "form " << form;
  }
}

TEST_F(ApiAllocator, LongStripsGrowAndAreCutOnTheHookAsOnTheCLibrarysHeap) {
  // Strips far longer than their first list: each grows many times, in place or moved, and
  // is cut to its length at the end.
  for (const meshgen::TMeshData& mesh :
       {meshgen::Torus(250, 200), meshgen::Sphere(100, 200), meshgen::Sphere(2, 30000)}) {
    const std::vector<unsigned int> indices = Indices(mesh);
    for (int method : {LINTAVOR_RN, LINTAVOR_LNLN}) {
      lintavor_set_allocator(nullptr, nullptr);
      // The default heap gives the reference, and the same calls are then repeated on the hook.
      // Growing or cutting a list must not change a single index.
      const TStrips plain = Strips(indices, mesh.VertexCount, method, 4);
      const TBuffer joined = Joined(indices, mesh.VertexCount, method);
      lintavor_set_allocator(THook::Allocate, THook::Deallocate);
      THook::Reset(0);
      EXPECT_EQ(Strips(indices, mesh.VertexCount, method, 4), plain);
      EXPECT_EQ(Joined(indices, mesh.VertexCount, method), joined);
      EXPECT_EQ(THook::live, 0);
      ASSERT_EQ(plain.Result, LINTAVOR_OK);
      // The first list holds the larger of 100 and a hundredth of the triangles.
      const std::size_t first_list = std::max<std::size_t>(100, mesh.Triangles.size() / 100);
      // Makes sure the mesh does what the test needs. For 5,000 triangles the first list is the
      // larger of 100 and 50, so the longest strip must have more than 1,000 indices; shorter ones
      // would hardly exercise the growth.
      EXPECT_GT(std::max_element(plain.Strips.begin(), plain.Strips.end(),
                                 [](const auto& a, const auto& b) { return a.size() < b.size(); })
                    ->size(),
                10 * first_list);
    }
  }
}

TEST_F(ApiAllocator, AnAllocateThatThrowsIsOutOfMemory) {
  // A C++ program's allocate may throw instead of returning null; nothing of it leaves.
  lintavor_set_allocator([](std::size_t) -> void* { throw std::runtime_error("no memory"); },
                         THook::Deallocate);
  EXPECT_EQ(Restart(kGrid, 9, LINTAVOR_LNLN).Result, LINTAVOR_E_OUT_OF_MEMORY);
  lintavor_set_allocator([](std::size_t) -> void* { throw std::bad_alloc(); }, THook::Deallocate);
  EXPECT_EQ(Joined(kGrid, 9, LINTAVOR_LNLN).Result, LINTAVOR_E_OUT_OF_MEMORY);
}

// Many small meshes in one buffer, each its own component: one strip or more each.
meshgen::TMeshData ManySpheres(std::int32_t count) {
  meshgen::TMeshData all;
  const meshgen::TMeshData one = meshgen::Sphere(3, 5);
  for (std::int32_t m = 0; m < count; ++m) {
    // The corners are shifted by the vertices collected so far, which keeps the spheres apart. The
    // count is therefore raised only after the whole sphere has been copied.
    for (const TTriangle& t : one.Triangles) {
      all.Triangles.push_back(
          TTriangle{{t[0] + all.VertexCount, t[1] + all.VertexCount, t[2] + all.VertexCount}});
    }
    all.VertexCount += one.VertexCount;
  }
  return all;
}

TEST_F(ApiAllocator, ACallTakesAFewBlocksHoweverManyStripsItMakes) {
  const struct {
    const char* Name;
    meshgen::TMeshData Mesh;
    // A lower limit that proves the mesh really gives many strips; without it a low number of
    // allocations would say nothing.
    std::size_t LeastStrips;
  } meshes[] = {{"20 000 isolated triangles", Isolated(20000), 20000},
                {"2 000 small spheres", ManySpheres(2000), 2000},
                {"soup", meshgen::RandomSoup(20000, 3000, 6), 1000},
                {"one long strip", meshgen::Grid(2000, 1), 1}};
  for (const auto& m : meshes) {
    const std::vector<unsigned int> indices = Indices(m.Mesh);
    // Narrowing is lossless only while the meshes stay within 16-bit indices. The 20,000 isolated
    // triangles have 60,000 vertices, which also leaves 0xFFFF free as the restart index below.
    std::vector<unsigned short> indices16(indices.begin(), indices.end());
    const std::size_t n = indices.size();
    std::vector<unsigned int> out(lintavor_stripify_bound(n));
    std::vector<unsigned short> out16(lintavor_stripify_bound(n));
    std::vector<std::size_t> offsets(lintavor_strip_count_bound(n) + 1);
    std::vector<float> colors(4 * lintavor_strip_count_bound(n));
    std::size_t written = 0;
    std::size_t strips = 0;
    for (int method = LINTAVOR_RN; method <= LINTAVOR_LNLS; ++method) {
      const auto vc = static_cast<std::size_t>(m.Mesh.VertexCount);
      // The output buffers are allocated before these calls and come from std::vector, so the hook
      // counts only what the library itself takes.
      const std::function<int()> calls[] = {
          [&] {
            return lintavor_stripify(out.data(), &written, indices.data(), n, vc, method, ~0u);
          },
          [&] {
            return lintavor_stripify_joined(out.data(), &written, indices.data(), n, vc, method);
          },
          [&] {
            return lintavor_stripify_strips(out.data(), offsets.data(), colors.data(), &strips,
                                            indices.data(), n, vc, method, 1);
          },
          [&] {
            return lintavor_stripify16(out16.data(), &written, indices16.data(), n, vc, method,
                                       0xFFFF);
          },
          [&] {
            return lintavor_stripify_strips16(out16.data(), offsets.data(), nullptr, &strips,
                                              indices16.data(), n, vc, method, 1);
          },
      };
      for (std::size_t c = 0; c < std::size(calls); ++c) {
        // Clears the counters for each call, so the limit applies to one call and not to the sum
        // of the five.
        THook::Reset(0);
        ASSERT_EQ(calls[c](), LINTAVOR_OK) << m.Name;
        EXPECT_LE(THook::allocations, kMostAllocations)
            << m.Name << ", method " << method << ", call " << c;
        EXPECT_EQ(THook::live, 0);
      }
      // Holds the count from the last call in the list, the 16-bit strips form, which overwrote
      // that of the 32-bit one.
      EXPECT_GE(strips, m.LeastStrips) << m.Name;
    }
  }
}

TEST_F(ApiAllocator, NoTrianglesTakeNoMemory) {
  // An allocator that refuses everything: an empty call needs none of it.
  lintavor_set_allocator([](std::size_t) -> void* { return nullptr; }, THook::Deallocate);
  // Starts at 5, and is set to it again before each accepted call, so that a zero left by an
  // earlier call cannot pass for a new one.
  std::size_t written = 5;
  std::size_t offsets[1] = {5};
  // Gives some calls a pointer that is not null, while others get null: with a count of zero both
  // are accepted.
  const unsigned int none[1] = {0};
  EXPECT_EQ(lintavor_stripify(nullptr, &written, none, 0, 9, LINTAVOR_LNLN, ~0u), LINTAVOR_OK);
  EXPECT_EQ(written, 0u);
  written = 5;
  EXPECT_EQ(lintavor_stripify_joined(nullptr, &written, nullptr, 0, 0, LINTAVOR_RN), LINTAVOR_OK);
  EXPECT_EQ(written, 0u);
  written = 5;
  EXPECT_EQ(
      lintavor_stripify_strips(nullptr, offsets, nullptr, &written, none, 0, 3, LINTAVOR_LS, 1),
      LINTAVOR_OK);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(offsets[0], 0u);
  written = 5;
  EXPECT_EQ(lintavor_stripify16(nullptr, &written, nullptr, 0, 0, LINTAVOR_LNLS, 0xFFFF),
            LINTAVOR_OK);
  EXPECT_EQ(written, 0u);
  // The checks still come first.
  EXPECT_EQ(lintavor_stripify_joined(nullptr, &written, nullptr, 0, 0, 9), LINTAVOR_E_METHOD);
}

TEST_F(ApiAllocator, NullRestoresTheCLibrarysHeap) {
  THook::Reset(0);
  EXPECT_EQ(Restart(kGrid, 9, LINTAVOR_LNLS).Result, LINTAVOR_OK);
  // Shows that the hook was in use and counting, which gives the zero expected at the end its
  // meaning.
  EXPECT_GT(THook::allocations, 0);
  // A null allocate is enough to go back to the default heap, even with a deallocate beside it.
  // The count of 0 below shows that the hook is no longer asked.
  lintavor_set_allocator(nullptr, THook::Deallocate);
  THook::Reset(0);
  EXPECT_EQ(Restart(kGrid, 9, LINTAVOR_LNLS).Result, LINTAVOR_OK);
  EXPECT_EQ(THook::allocations, 0);
}

}  // namespace
}  // namespace lintavor::testing
