// The strip check against hand-made meshes: what it accepts, and the first fault it names.
#include <gtest/gtest.h>

#include "host/check.h"
#include "host/orientation.h"

namespace orvu {
namespace {

// A strip of n x 1 quads: vertices 0..n on top, n+1..2n+1 below.
Mesh Band(int quads) {
  // Quad q spans the top edge q, q+1 and gives triangles 2q and 2q+1. Both contain the edge b-c,
  // one running c to b and the other b to c, so their windings agree. For Band(1) that makes (0 2
  // 1) and (1 2 3).
  Mesh m;
  m.vertices.resize(static_cast<std::size_t>(2 * (quads + 1)));
  for (int q = 0; q < quads; ++q) {
    const int a = q, b = q + 1, c = quads + 1 + q, d = quads + 2 + q;
    m.triangles.push_back(TTriangle{{a, c, b}});
    m.triangles.push_back(TTriangle{{b, c, d}});
  }
  return m;
}

Mesh WithStrips(const Mesh& input, std::vector<std::vector<std::int32_t>> strips) {
  Mesh out = input;
  // The strips come in by value so that each index list can be moved rather than copied; the
  // vertices and triangles stay those of the input.
  for (auto& s : strips) out.strips.push_back(Strip{std::move(s), {}});
  return out;
}

CheckResult Check(const Mesh& input, const Mesh& output) {
  // The inconsistent edges come from the input alone, so a fault in the output cannot excuse
  // itself.
  return CheckStrips(input, output, InconsistentEdges(input));
}

struct Case {
  const char* name;
  std::vector<std::vector<std::int32_t>> strips;
  const char* mismatch;  // "" when the check passes
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Checks : public testing::TestWithParam<Case> {};

// Band(2): triangles (0 3 1) (1 3 4) (1 4 2) (2 4 5); one strip 0 3 1 4 2 5 covers it.
TEST_P(Checks, NamesTheFirstFault) {
  // A strip's odd positions are read with two corners swapped: 0 3 1 4 gives (0 3 1), then (1 3
  // 4). In the case with repeated corners, 1 3 4 4 1 2 gives (1 3 4), two degenerate triangles to
  // skip, then (1 4 2).
  const CheckResult r = Check(Band(2), WithStrips(Band(2), GetParam().strips));
  EXPECT_EQ(r.ok, std::string(GetParam().mismatch).empty());
  EXPECT_EQ(r.mismatch, GetParam().mismatch);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Checks,
    testing::Values(
        Case{"whole", {{0, 3, 1, 4, 2, 5}}, ""},
        Case{"in_pieces_any_corner_first", {{3, 1, 0}, {1, 3, 4, 4, 1, 2}, {4, 5, 2}}, ""},
        Case{"one_left_out", {{0, 3, 1, 4, 2}}, "input triangle 3 (2 4 5) is in no strip"},
        Case{
            "lowest_key_left_out_named", {{1, 4, 2, 5}}, "input triangle 0 (0 3 1) is in no strip"},
        Case{"twice",
             {{0, 3, 1, 4, 2, 5}, {2, 4, 5}},
             "strip 1, position 0: triangle (2 4 5) appears more often than in the input"},
        Case{"flipped",
             {{0, 1, 3}},
             "strip 0, position 0: triangle (0 1 3) has the opposite winding of input triangle 0"},
        Case{"foreign",
             {{0, 3, 1, 4, 2, 5}, {0, 1, 5}},
             "strip 1, position 0: triangle (0 1 5) is not a triangle of the input"},
        Case{"first_in_strip_order",
             {{1, 4, 2, 5}, {0, 1, 3}, {0, 4, 5}},
             "strip 1, position 0: triangle (0 1 3) has the opposite winding of input triangle 0"},
        Case{"bad_vertex_after_a_fault",
             {{0, 1, 3}, {0, 9, 1}},
             "strip 0, position 0: triangle (0 1 3) has the opposite winding of input triangle 0"},
        Case{"bad_vertex",
             {{0, 3, 1, 4, 2, 5}, {0, 9, 1}},
             "strip 1 uses vertex 9, which the mesh does not have"}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(Check, DegenerateInputTrianglesAreCountedNotWanted) {
  Mesh input = Band(1);
  // Two equal corners span no area, so the strip 0 2 1 3 need not contain this triangle, and the
  // check passes while counting it.
  input.triangles.push_back(TTriangle{{0, 0, 1}});
  const CheckResult r = Check(input, WithStrips(input, {{0, 2, 1, 3}}));
  EXPECT_TRUE(r.ok) << r.mismatch;
  EXPECT_EQ(r.degenerate, 1);
}

TEST(Check, RepeatedInputTrianglesNeedAsManyInStrips) {
  Mesh input = Band(1);
  // The copy becomes input triangle 2. One strip triangle (0 2 1) pays for only one of the two,
  // and the later one is reported missing.
  input.triangles.push_back(input.triangles[0]);
  EXPECT_EQ(Check(input, WithStrips(input, {{0, 2, 1, 3}})).mismatch,
            "input triangle 2 (0 2 1) is in no strip");
  EXPECT_TRUE(Check(input, WithStrips(input, {{0, 2, 1, 3}, {0, 2, 1}})).ok);
}

// (0 1 2) and (0 1 3) both run 0 -> 1: a strip across that edge turns, which is counted.
TEST(Check, ATurnAtAnInconsistentEdgeIsCountedNotAFault) {
  Mesh input;
  input.vertices.resize(4);
  input.triangles = {TTriangle{{0, 1, 2}}, TTriangle{{0, 1, 3}}};
  // Position 0 is (2 0 1), a rotation of (0 1 2). Position 1 is odd and reads as (1 0 3), the
  // reverse of (0 1 3).
  const CheckResult r = Check(input, WithStrips(input, {{2, 0, 1, 3}}));
  EXPECT_TRUE(r.ok) << r.mismatch;
  EXPECT_EQ(r.winding_flips, 1);
  EXPECT_NE(r.first_flip.find("strip 0, position 1"), std::string::npos) << r.first_flip;
}

TEST(Check, VertexCountsMustAgree) {
  Mesh output = WithStrips(Band(1), {{0, 2, 1, 3}});
  // The strip still uses vertex 3, which is now gone, yet the message expected is the one about
  // the counts, so they have to be compared first.
  output.vertices.pop_back();
  EXPECT_EQ(Check(Band(1), output).mismatch, "the output has 3 vertices, the input 4");
}

}  // namespace
}  // namespace orvu
