// The glTF reader called directly on primitives of each triangle mode: the triangles that a
// list, a strip and a fan of indices make, with their winding, the degenerate ones left out.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "meshio/error.h"
#include "meshio/glb_container.h"
#include "meshio/gltf_reader.h"

namespace meshio_test {
namespace {

// A .glb of one primitive of mode over six vertices, with 16-bit indices.
std::string Glb(int mode, const std::vector<std::uint16_t>& indices) {
  std::string bin(6 * 12, '\0');
  for (int v = 0; v < 6; ++v) {
    const float p[3] = {static_cast<float>(v % 3), static_cast<float>(v / 3), 0};
    std::memcpy(bin.data() + 12 * v, p, 12);
  }
  const std::size_t at = bin.size();
  bin.resize(at + 2 * indices.size());
  std::memcpy(bin.data() + at, indices.data(), 2 * indices.size());
  const std::string json =
      R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1,"mode":)" +
      std::to_string(mode) +
      R"(}]}],"accessors":[{"bufferView":0,"componentType":5126,"count":6,"type":"VEC3","min":[0,0,0],"max":[2,1,0]},)"
      R"({"bufferView":1,"componentType":5123,"count":)" +
      std::to_string(indices.size()) +
      R"(,"type":"SCALAR"}],"bufferViews":[{"buffer":0,"byteLength":72},{"buffer":0,"byteOffset":72,"byteLength":)" +
      std::to_string(2 * indices.size()) + R"(}],"buffers":[{"byteLength":)" +
      std::to_string(bin.size()) + "}]}";
  return meshio::JoinGlb(json, bin, true);
}

struct Mode {
  const char* name;
  int mode;
  std::vector<std::uint16_t> indices;
  std::vector<std::array<std::int32_t, 3>> triangles;
};

void PrintTo(const Mode& m, std::ostream* os) { *os << m.name; }

class GltfModes : public testing::TestWithParam<Mode> {};

TEST_P(GltfModes, ReadToTheTrianglesTheirIndicesMake) {
  const Mode& m = GetParam();
  std::vector<meshio::Mesh> meshes;
  const meshio::GltfFile file = meshio::ReadGltf(
      Glb(m.mode, m.indices), "modes.glb", true,
      [](const std::string& path) -> std::string { throw meshio::Error("no file " + path); },
      meshes);
  ASSERT_EQ(meshes.size(), 1u);
  ASSERT_EQ(file.primitives.size(), 1u);
  EXPECT_EQ(meshes[0].vertices.size(), 6u);
  std::vector<std::array<std::int32_t, 3>> got;
  for (const meshio::Triangle& t : meshes[0].triangles) got.push_back({t[0], t[1], t[2]});
  EXPECT_EQ(got, m.triangles);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GltfModes,
    testing::Values(
        Mode{"triangles", 4, {0, 1, 3, 1, 4, 3}, {{0, 1, 3}, {1, 4, 3}}},
        // Odd triangles of a strip swap their first two corners, so that all keep its winding.
        Mode{"strip", 5, {0, 3, 1, 4, 2, 5}, {{0, 3, 1}, {1, 3, 4}, {1, 4, 2}, {2, 4, 5}}},
        // Two strips joined by repeated indices: the joining triangles are not read, and the
        // second strip keeps its own parity.
        Mode{"joined_strips", 5, {0, 3, 1, 1, 1, 4, 2, 5}, {{0, 3, 1}, {1, 4, 2}, {2, 4, 5}}},
        Mode{"fan", 6, {1, 0, 3, 4, 2}, {{0, 3, 1}, {3, 4, 1}, {4, 2, 1}}},
        Mode{"fan_with_a_repeat", 6, {1, 0, 0, 3}, {{0, 3, 1}}}),
    [](const testing::TestParamInfo<Mode>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace meshio_test
