// The 16-bit functions through the shared liblintavor: the strips, colours and triangle
// lists of the 32-bit ones on meshes that fit 16-bit indices, and their own vertex limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "tests/api/api_calls.h"

namespace lintavor::testing {
namespace {

// Checks the 16-bit functions against the 32-bit ones, which serve as the reference. Each mesh is
// stripped at both widths with the same method and seed, and the wide result is narrowed before
// the comparison, so a difference points at the 16-bit path. The separate limits test feeds one
// triangle through a series of refusals that share their output buffers, and then through a call
// that succeeds. Canary values in the buffers show what a call has left untouched.
constexpr unsigned short kCanary16 = 0xA5A5;

// The cast keeps the low 16 bits, so the wide restart index ~0u becomes 0xFFFF and whole buffers
// can be compared, cuts included.
std::vector<unsigned short> Narrow(const std::vector<unsigned int>& wide) {
  std::vector<unsigned short> narrow(wide.size());
  std::transform(wide.begin(), wide.end(), narrow.begin(),
                 [](unsigned int i) { return static_cast<unsigned short>(i); });
  return narrow;
}

struct TMesh16 {
  const char* Name;
  meshgen::TMeshData Mesh;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the mesh's bytes.
void PrintTo(const TMesh16& c, std::ostream* os) { *os << c.Name; }

class Api16 : public ::testing::TestWithParam<TMesh16> {};

TEST_P(Api16, EveryFormGivesTheStripsOfThe32BitOne) {
  const meshgen::TMeshData& mesh = GetParam().Mesh;
  // Above this count Narrow would fold different vertices into one and the comparisons would mean
  // nothing.
  ASSERT_LE(mesh.VertexCount, 65536);
  const std::vector<unsigned int> wide = Indices(mesh);
  const std::vector<unsigned short> indices = Narrow(wide);
  const std::size_t n = indices.size();
  const std::size_t bound = lintavor_stripify_bound(n);
  for (int method = LINTAVOR_RN; method <= LINTAVOR_LNLS; ++method) {
    // The restart index 0xFFFF stands where the 32-bit buffer has ~0u.
    const TBuffer restart = Restart(wide, mesh.VertexCount, method);
    const TBuffer joined = Joined(wide, mesh.VertexCount, method);
    ASSERT_EQ(restart.Result, LINTAVOR_OK);
    // Four canaries beyond the bound let the check below catch a write past the end even when the
    // output fills the bound.
    std::vector<unsigned short> out(bound + 4, kCanary16);
    std::size_t written = 0;
    const int cut = lintavor_stripify16(out.data(), &written, indices.data(), n, mesh.VertexCount,
                                        method, 0xFFFF);
    if (mesh.VertexCount == 65536) {
      // Every 16-bit index is a vertex: there is none left to cut the strips.
      EXPECT_EQ(cut, LINTAVOR_E_RESTART_INDEX);
    } else {
      ASSERT_EQ(cut, LINTAVOR_OK);
      EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(),
                              [](unsigned short v) { return v == kCanary16; }));
      out.resize(written);
      EXPECT_EQ(out, Narrow(restart.Indices)) << "method " << method;
    }

    // Restores the full length, since the restart form above may have cut the vector to what it
    // wrote.
    out.assign(bound, kCanary16);
    ASSERT_EQ(lintavor_stripify_joined16(out.data(), &written, indices.data(), n, mesh.VertexCount,
                                         method),
              LINTAVOR_OK);
    out.resize(written);
    EXPECT_EQ(out, Narrow(joined.Indices)) << "method " << method;

    std::vector<unsigned short> list(lintavor_unstripify_bound(written));
    std::vector<unsigned int> wide_list(list.size());
    // Here written still holds the length of the joined buffer, which is the input to both
    // unstripify calls.
    list.resize(lintavor_unstripify16(list.data(), out.data(), written, 0xFFFF));
    // Read with the same restart index 0xFFFF, which the mesh of 65 536 vertices holds.
    wide_list.resize(lintavor_unstripify(wide_list.data(), joined.Indices.data(), written, 0xFFFF));
    EXPECT_EQ(list, Narrow(wide_list));

    // Both widths get seed 7, because the colours depend on the seed and could not be compared
    // otherwise.
    const TStrips strips = Strips(wide, mesh.VertexCount, method, 7);
    std::vector<unsigned short> vertices(bound);
    std::vector<std::size_t> offsets(lintavor_strip_count_bound(n) + 1);
    std::vector<float> colors(4 * lintavor_strip_count_bound(n));
    std::size_t count = 0;
    ASSERT_EQ(lintavor_stripify_strips16(vertices.data(), offsets.data(), colors.data(), &count,
                                         indices.data(), n, mesh.VertexCount, method, 7),
              LINTAVOR_OK);
    // Asserted rather than expected, because the loop below indexes strips.Strips up to count.
    ASSERT_EQ(count, strips.Strips.size());
    for (std::size_t s = 0; s < count; ++s) {
      // Strip s lies between offsets[s] and offsets[s + 1], so reading the last strip uses the
      // closing entry.
      EXPECT_EQ(std::vector<unsigned short>(
                    vertices.begin() + static_cast<std::ptrdiff_t>(offsets[s]),
                    vertices.begin() + static_cast<std::ptrdiff_t>(offsets[s + 1])),
                Narrow(strips.Strips[s]));
    }
    colors.resize(4 * count);
    EXPECT_EQ(colors, strips.Colors);
  }
}

meshgen::TMeshData WideGrid() {
  // 255 by 255 quads: 65 536 vertices, the most 16-bit indices name, the last one 0xFFFF.
  return meshgen::Grid(255, 255);
}

// The last mesh is the one that reaches the refusal branch of the restart form; the others compare
// its output.
INSTANTIATE_TEST_SUITE_P(Meshes, Api16,
                         ::testing::Values(TMesh16{"grid", meshgen::Grid(30, 20)},
                                           TMesh16{"sphere", meshgen::Sphere(20, 30)},
                                           TMesh16{"nonmanifold", meshgen::NonManifoldMix(12, 9)},
                                           TMesh16{"soup", meshgen::RandomSoup(3000, 200, 4)},
                                           TMesh16{"65536 vertices", WideGrid()}));

TEST(Api16Limits, MoreThan65536VerticesAreTooLargeAndTheRestartIndexIsChecked) {
  // The index 0xFFFF sits exactly on the limit: in range for 65,536 vertices and out of range for
  // 65,535.
  const std::vector<unsigned short> one = {0, 1, 0xFFFF};
  std::vector<unsigned short> out(lintavor_stripify_bound(3), kCanary16);
  std::vector<std::size_t> offsets(2, 77);
  // The starting value 9 is a marker. The refused calls share this variable, and the check after
  // them expects it unchanged.
  std::size_t written = 9;
  EXPECT_EQ(lintavor_stripify16(out.data(), &written, one.data(), 3, 65537, LINTAVOR_LNLN, 7),
            LINTAVOR_E_TOO_LARGE);
  EXPECT_EQ(lintavor_stripify_joined16(out.data(), &written, one.data(), 3, 65537, LINTAVOR_RN),
            LINTAVOR_E_TOO_LARGE);
  EXPECT_EQ(lintavor_stripify_strips16(out.data(), offsets.data(), nullptr, &written, one.data(), 3,
                                       65537, LINTAVOR_LS, 1),
            LINTAVOR_E_TOO_LARGE);
  // Index 0xFFFF is a vertex of a mesh of 65 536, so it cannot also cut the strips.
  EXPECT_EQ(lintavor_stripify16(out.data(), &written, one.data(), 3, 65536, LINTAVOR_LNLN, 0xFFFF),
            LINTAVOR_E_RESTART_INDEX);
  // An index must be below the vertex count, so 65,535 vertices allow 65,534 at most. The restart
  // index 7 is used by no triangle and plays no part in the refusal.
  EXPECT_EQ(lintavor_stripify16(out.data(), &written, one.data(), 3, 65535, LINTAVOR_LNLN, 7),
            LINTAVOR_E_INDEX_RANGE);
  EXPECT_EQ(lintavor_stripify16(nullptr, &written, one.data(), 3, 65536, LINTAVOR_LNLN, 7),
            LINTAVOR_E_NULL_ARGUMENT);
  EXPECT_EQ(lintavor_stripify16(out.data(), &written, one.data(), 3, 65536, 5, 7),
            LINTAVOR_E_METHOD);
  // Two indices do not make a whole triangle.
  EXPECT_EQ(lintavor_stripify16(out.data(), &written, one.data(), 2, 65536, LINTAVOR_RN, 7),
            LINTAVOR_E_INDEX_COUNT);
  EXPECT_EQ(written, 9u);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned short v) { return v == kCanary16; }));
  EXPECT_EQ(offsets[0], 77u);

  // The same triangle is accepted once the arguments are right, so the refusals above came from
  // the arguments. The restart index 7 is below the vertex count, yet allowed, because no triangle
  // names it.
  ASSERT_EQ(lintavor_stripify16(out.data(), &written, one.data(), 3, 65536, LINTAVOR_LNLN, 7),
            LINTAVOR_OK);
  out.resize(written);
  EXPECT_EQ(out, Narrow(Restart({0, 1, 0xFFFF}, 65536, LINTAVOR_LNLN, 7).Indices));
}

}  // namespace
}  // namespace lintavor::testing
