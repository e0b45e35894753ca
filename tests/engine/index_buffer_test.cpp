/*
 * Checks the two ways of packing many strips into one index buffer: joining them with repeated
 * indices, and cutting them with a restart index. Joined and Cut lay the strips end to end, size
 * the output by the matching count function and check that the writer fills exactly that many
 * places. A table fixes the exact output for small cases, and a random test compares the triangles
 * the joined buffer draws with those of the separate strips.
 */
#include "engine/index_buffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace lintavor {
namespace {

using Indices = std::vector<std::uint32_t>;
using Triangle = std::array<std::uint32_t, 3>;

// Strip i takes the places from offsets[i] up to, but not including, offsets[i + 1]. The leading 0
// means there is one more offset than strips, even when there are none.
struct Laid {
  Indices vertices;
  std::vector<std::size_t> offsets{0};
};

Laid LayEndToEnd(const std::vector<Indices>& strips) {
  Laid laid;
  for (const Indices& s : strips) {
    laid.vertices.insert(laid.vertices.end(), s.begin(), s.end());
    laid.offsets.push_back(laid.vertices.size());
  }
  return laid;
}

Indices Joined(const std::vector<Indices>& strips) {
  const Laid laid = LayEndToEnd(strips);
  // One place more than the count, filled with a marker: if the writer runs one index too far, the
  // marker is overwritten and the check below fails.
  Indices out(JoinedIndexCount(laid.offsets.data(), strips.size()) + 1, 0xDEADBEEF);
  const std::size_t n =
      JoinStrips(out.data(), laid.vertices.data(), laid.offsets.data(), strips.size());
  EXPECT_EQ(n + 1, out.size());
  EXPECT_EQ(out.back(), 0xDEADBEEFu) << "written past the count";
  out.pop_back();
  return out;
}

Indices Cut(const std::vector<Indices>& strips, std::uint32_t restart) {
  const Laid laid = LayEndToEnd(strips);
  Indices out(RestartIndexCount(laid.offsets.data(), strips.size()) + 1, 0xDEADBEEF);
  const std::size_t n =
      CutStrips(out.data(), laid.vertices.data(), laid.offsets.data(), strips.size(), restart);
  EXPECT_EQ(n + 1, out.size());
  EXPECT_EQ(out.back(), 0xDEADBEEFu) << "written past the count";
  out.pop_back();
  return out;
}

// The triangles a strip draws, odd positions flipped, those with a repeated vertex left out.
std::vector<Triangle> Drawn(const Indices& v) {
  std::vector<Triangle> out;
  // Written as i + 2 < size because size - 2 would wrap round for strips shorter than two.
  for (std::size_t i = 0; i + 2 < v.size(); ++i) {
    const Triangle t =
        i % 2 == 0 ? Triangle{v[i], v[i + 1], v[i + 2]} : Triangle{v[i + 1], v[i], v[i + 2]};
    if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2]) out.push_back(t);
  }
  return out;
}

struct Case {
  const char* name;
  std::vector<Indices> strips;
  Indices joined;
  Indices cut;  // restart index 99
};

TEST(IndexBufferTest, JoinsAndCutsAsTheTableSays) {
  // Both kinds of seam put the next strip at an even place. After four indices, 3 and 4 fill
  // places 4 and 5; after three, 2, 4 and 4 fill places 3 to 5. Either way the second strip starts
  // at place 6.
  const Case cases[] = {
      {"no strips", {}, {}, {}},
      {"only empty strips", {{}, {}}, {}, {}},
      {"one strip", {{0, 1, 2, 3}}, {0, 1, 2, 3}, {0, 1, 2, 3}},
      {"even length: two indices between",
       {{0, 1, 2, 3}, {4, 5, 6}},
       {0, 1, 2, 3, 3, 4, 4, 5, 6},
       {0, 1, 2, 3, 99, 4, 5, 6}},
      {"odd length: the first index once more",
       {{0, 1, 2}, {4, 5, 6}},
       {0, 1, 2, 2, 4, 4, 4, 5, 6},
       {0, 1, 2, 99, 4, 5, 6}},
      {"empty strips between are skipped",
       {{}, {0, 1, 2}, {}, {4, 5, 6}, {}},
       {0, 1, 2, 2, 4, 4, 4, 5, 6},
       {0, 1, 2, 99, 4, 5, 6}},
      {"three strips",
       {{0, 1, 2}, {3, 4, 5, 6}, {7, 8, 9}},
       {0, 1, 2, 2, 3, 3, 3, 4, 5, 6, 6, 7, 7, 8, 9},
       {0, 1, 2, 99, 3, 4, 5, 6, 99, 7, 8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Joined(c.strips), c.joined);
    EXPECT_EQ(Cut(c.strips, 99), c.cut);
  }
}

// Whatever the strips, the joined buffer draws exactly their triangles, in order and with
// their winding, and every seam triangle is degenerate; every strip starts at an even place.
TEST(IndexBufferTest, JoinedBufferDrawsEveryStripsTrianglesWithTheirWinding) {
  // A fixed seed, so a failing round number can be run again with the same strips.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<Indices> strips(random() % 6);
    std::vector<Triangle> expected;
    for (Indices& s : strips) {
      // About one strip in three gets 0 to 2 indices and so draws nothing; the others get 3 to 10.
      s.resize(random() % 3 == 0 ? random() % 3 : 3 + random() % 8);
      for (std::uint32_t& v : s) v = random() % 6;  // small range: swap-like repeats happen
      const std::vector<Triangle> drawn = Drawn(s);
      expected.insert(expected.end(), drawn.begin(), drawn.end());
    }
    SCOPED_TRACE(round);
    EXPECT_EQ(Drawn(Joined(strips)), expected);
  }
}

}  // namespace
}  // namespace lintavor
