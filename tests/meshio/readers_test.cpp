// The mesh file readers called directly: good files of every format read to the mesh they
// hold, bad ones refused with a message that names the file and the fault.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "meshio/error.h"
#include "meshio/obj_reader.h"
#include "meshio/off_reader.h"
#include "meshio/ply_reader.h"
#include "meshio/stl_reader.h"
#include "tests/host/samples.h"

namespace meshio_test {
namespace {

using namespace orvu_test;

// The reader of a file by its name's extension.
meshio::Mesh Read(const std::string& name, const std::string& bytes,
                  const meshio::Progress& progress = {}) {
  // The extension is matched by case. For a name without a dot, find_last_of gives npos, and npos
  // + 1 wraps to 0, so the whole name is compared and falls through to the failure below.
  const std::string ext = name.substr(name.find_last_of('.') + 1);
  if (ext == "ply") return meshio::ReadPly(bytes, name, progress);
  // ReadObj is called without progress, so a callback given with an .obj name is dropped. The
  // progress test therefore lists no OBJ file.
  if (ext == "obj") return meshio::ReadObj(bytes, name);
  if (ext == "off") return meshio::ReadOff(bytes, name, progress);
  if (ext == "stl") return meshio::ReadStl(bytes, name, progress);
  // ADD_FAILURE marks the test as failed but does not leave the function, so an empty mesh is
  // returned and the caller's own checks still run.
  ADD_FAILURE() << "no reader for " << name;
  return {};
}

// A missing file is recorded as a failure here and gives an empty string, so the caller goes on
// and parses zero bytes.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path << " is missing";
  // The stream buffer iterator takes raw characters, white space included. Formatted extraction
  // would skip bytes of a binary STL that happen to equal a space or a line feed.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parses the corner's text into three doubles, to be compared with Position by ==, without a
// tolerance.
std::array<double, 3> Corner(int i) {
  std::array<double, 3> p{};
  std::istringstream(kCubeCorners[i]) >> p[0] >> p[1] >> p[2];
  return p;
}

// The lookup goes through at(), so a bad index throws instead of reading outside the array. A
// negative index turns into a huge std::size_t in the cast and is caught the same way.
std::array<double, 3> Position(const meshio::Mesh& m, std::int32_t v) {
  const meshio::Vertex& p = m.vertices.at(static_cast<std::size_t>(v));
  return {p.X, p.Y, p.Z};
}

// A fan of n corners on a convex curve, one face.
std::string BigFaceObj(int n) {
  // The corners are (i, i * i, 0), points of a parabola: no three lie on a line, so each triangle
  // of the fan has an area. A face of n corners makes n - 2 triangles, which is where the 298 for
  // n = 300 comes from.
  std::string s;
  for (int i = 0; i < n; ++i)
    s.append("v ")
        .append(std::to_string(i))
        .append(" ")
        .append(std::to_string(i * i))
        .append(" 0\n");
  s += "f";
  // OBJ numbers its vertices from 1, so the corners run from 1 to n while the loop above counts
  // from 0.
  for (int i = 1; i <= n; ++i) s.append(" ").append(std::to_string(i));
  return s + "\n";
}

class ReadsGoodFile : public testing::TestWithParam<GoodFile> {};

// The checks hold for any format: the expected counts, triangles alone with no strips, and corner
// indices that stay inside the vertex array. The surface itself is compared in ReadsCube.
TEST_P(ReadsGoodFile, KeepsEveryVertexAndFace) {
  const GoodFile& f = GetParam();
  const meshio::Mesh m = Read(f.name, f.bytes);
  EXPECT_EQ(m.vertices.size(), static_cast<std::size_t>(f.vertices));
  EXPECT_EQ(m.triangles.size(), static_cast<std::size_t>(f.triangles));
  // Normals are all or nothing: the array is either parallel to the vertices or empty, so code
  // that indexes it by vertex number needs to test only for emptiness.
  EXPECT_EQ(m.normals.size(), f.normals ? m.vertices.size() : 0);
  EXPECT_TRUE(m.strips.empty());
  for (const meshio::Triangle& t : m.triangles) {
    for (int k = 0; k < 3; ++k) {
      // Indices are signed, so both ends of the range are checked.
      EXPECT_GE(t[k], 0);
      EXPECT_LT(t[k], f.vertices);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReadsGoodFile,
    testing::Values(
        GoodFile{"statements.obj",
                 "# a comment\nmtllib m.mtl\no a\ng b\ns 1\nusemtl m\nv 0 0 0 1\n"
                 "v 1 0 0 # x\r\nv 1 1 0\nv 0 1 0 0.5 0.5 0.5\nv .5 2. +1e0\nvt 0 0\n"
                 "vn 0 0 1\nl 1 2\np 3\nf 1/1/1 2/1/1 3/1/1 4//1 5//1 # pentagon\n"
                 "f\t-5\t-3 -2\n",
                 5, 4, true},
        GoodFile{"forward.obj",
                 "f 1//2 2//1 3//1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 -1\n", 3, 1, true},
        GoodFile{"no_normals.obj",
                 "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 2/1 4/1 3/1\n",
                 4, 2, false},
        GoodFile{"big_face.obj", BigFaceObj(300), 300, 298, false},
        GoodFile{"degenerate.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 0 1\n", 3, 2,
                 false},
        GoodFile{"empty.ply",
                 "ply\nformat ascii 1.0\nelement vertex 0\nproperty float x\n"
                 "property float y\nproperty float z\nend_header\n",
                 0, 0, false}),
    FileCaseName());

// The cube of every format, whatever its layout, holds its vertices (and normals where the
// file has them) and the same surface: each quad fanned around its first corner, in the
// file's order and with its winding.
class ReadsCube : public testing::TestWithParam<GoodFile> {};

// Corners are compared by position and not by index, since files may number or repeat the cube's
// vertices differently. The triangles must come in the order of kCubeQuads, because t simply
// advances through the mesh.
TEST_P(ReadsCube, EachQuadFannedAroundItsFirstCorner) {
  const GoodFile& f = GetParam();
  const meshio::Mesh m = Read(f.name, f.bytes);
  EXPECT_EQ(m.vertices.size(), static_cast<std::size_t>(f.vertices));
  EXPECT_EQ(m.normals.size(), f.normals ? m.vertices.size() : 0);
  // This has to be an ASSERT: the loop below indexes the triangles without a bounds check, and a
  // shorter mesh would be read past its end.
  ASSERT_EQ(m.triangles.size(), static_cast<std::size_t>(f.triangles));
  std::size_t t = 0;
  for (const auto& q : kCubeQuads) {
    // For a quad a b c d, k = 1 gives the triangle a b c and k = 2 gives a c d. Both start at q[0]
    // and keep the winding.
    for (const int k : {1, 2}) {
      const meshio::Triangle& got = m.triangles[t++];
      // t has already moved on when the messages are built, so t - 1 is the triangle under test.
      EXPECT_EQ(Position(m, got[0]), Corner(q[0])) << "triangle " << t - 1;
      EXPECT_EQ(Position(m, got[1]), Corner(q[k])) << "triangle " << t - 1;
      EXPECT_EQ(Position(m, got[2]), Corner(q[k + 1])) << "triangle " << t - 1;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ReadsCube, testing::ValuesIn(CubeFiles()), FileCaseName());

// The readers that report progress report it in bytes of the file, never past its end.
TEST(Progress, ReportedInBytesOfTheFile) {
  // The first element spells out its pair type so that the list's type can be deduced; the braced
  // ones after it convert to that type.
  for (const auto& [name, bytes] :
       {std::pair<const char*, std::string>{"cube_ascii.ply", CubeAsciiPly()},
        {"cube_le.ply", CubeBinaryPly(false)},
        {"cube.off", CubeOff("OFF")},
        {"cube_ascii.stl", CubeAsciiStl()},
        {"cube_binary.stl", CubeBinaryStl()}}) {
    std::vector<std::uint64_t> done;
    Read(name, bytes, [&](std::string_view stage, std::uint64_t d, std::uint64_t total) {
      EXPECT_EQ(stage, "parsing") << name;
      EXPECT_EQ(total, bytes.size()) << name;
      done.push_back(d);
    });
    // front() and back() on an empty vector are undefined, so the test stops here if nothing was
    // reported. That also ends the loop, leaving the later formats unchecked.
    ASSERT_FALSE(done.empty()) << name;
    EXPECT_EQ(done.front(), 0u) << name;
    // Equal neighbours pass, so a reader may report the same position twice. As the values never
    // fall, checking the last one against the file's size below bounds them all.
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end())) << name;
    EXPECT_LE(done.back(), bytes.size()) << name;
  }
}

class RefusesBadFile : public testing::TestWithParam<BadFile> {};

// Just meshio::Error is caught. Another exception type leaves the body and is reported by
// GoogleTest as a failure, so a refusal has to use the library's own error type.
TEST_P(RefusesBadFile, NamesTheFileAndTheFault) {
  const BadFile& f = GetParam();
  try {
    Read(f.name, f.bytes);
    ADD_FAILURE() << f.name << " was read";
  } catch (const meshio::Error& e) {
    EXPECT_EQ(std::string(e.what()).rfind(std::string(f.name) + ": " + f.message, 0), 0u)
        << e.what();
  }
}

// Keeps the first keep bytes; a keep beyond the end gives the whole string, which would leave the
// file uncut.
std::string Cut(const std::string& s, std::size_t keep) { return s.substr(0, keep); }

const std::string kPlyHead =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";

// Binary in the layout most writers use (float x y z; uchar count, int indices): two
// triangles over three vertices, the second naming third.
std::string TwoTrianglesPly(int third) {
  std::string s =
      "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n";
  // v % 4 == 0 holds for v = 0, 4 and 8, so the nine floats are the points (1, 0, 0), (0, 1, 0)
  // and (0, 0, 1).
  for (int v = 0; v < 9; ++v) Put<float>(s, static_cast<float>(v % 4 == 0), false);
  // Each face takes 1 + 3 * 4 = 13 bytes. The first is (0, 1, 2) and valid, so the fault must be
  // reported for face 1. Cutting 6 bytes off leaves 7 of the second face: its count, its first
  // index and half of the next.
  for (const int last : {2, third}) {
    Put<std::uint8_t>(s, 3, false);
    for (const int i : {0, 1, last}) Put<std::int32_t>(s, i, false);
  }
  return s;
}

// A face whose list is followed by a property, cut right after the list.
std::string FlagCutOffPly() {
  // The header promises 2 + 3 * 4 + 4 = 18 bytes for the face, and 14 are written. The list is
  // complete, so a reader that checks the size of the list alone would run past the end when it
  // reaches flag.
  std::string s =
      "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face 1\nproperty list ushort uint vertex_indices\n"
      "property int flag\nend_header\n";
  for (int v = 0; v < 9; ++v) Put<float>(s, static_cast<float>(v % 4 == 0), false);
  Put<std::uint16_t>(s, 3, false);
  for (const std::uint32_t i : {0u, 1u, 2u}) Put<std::uint32_t>(s, i, false);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RefusesBadFile,
    testing::Values(
        BadFile{"index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 3\nf 1 2 9\n",
                "line 6: a vertex index out of range"},
        BadFile{"two.obj", "v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3: a face with 2 vertices"},
        BadFile{"bare_face.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf\nf 1 2 3\n",
                "line 4: a face with 0 vertices"},
        BadFile{"cut_vertex.obj", "v 0 0 0\nv 1 0 0\nv 0 1\nf 1 2 3\n",
                "line 3: line ends where a coordinate was expected"},
        BadFile{"word.obj", "v 0 0 0\nv 1 0 zero\nv 0 1 0\nf 1 2 3\n",
                "line 2: expected a coordinate, found \"zero\""},
        BadFile{"zero.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",
                "line 4: \"0\" is not a face corner"},
        BadFile{"corner.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2/ 3\n",
                "line 4: \"2/\" is not a face corner"},
        BadFile{"fraction.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3.0\n",
                "line 4: \"3.0\" is not a face corner"},
        BadFile{"back.obj", "v 0 0 0\nv 1 0 0\nf -3 1 2\nv 0 1 0\n",
                "line 3: a vertex index out of range (the file has 3"},
        BadFile{"normal.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//2 3//1\n",
                "line 5: a normal index out of range"},
        BadFile{"normal_back.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//-2 2//1 3//1\n",
                "line 5: a normal index out of range"},
        BadFile{"short_normal.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0\nf 1//1 2//1 3//1\n",
                "line 4: line ends where a normal component was expected"},
        BadFile{"both.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\nf 1 2\n",
                "line 5: a face with 2 vertices"},
        BadFile{"index.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
                "line 6: vertex index 3 is not below"},
        BadFile{"words.off", "OFF\n3 1 0\n0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n",
                "line 4: expected a coordinate, found \"zero\""},
        BadFile{"short.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n# no face\n",
                "line 5: the file ends where a face was expected"},
        BadFile{"cut.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n",
                "line 2: the header announces 3 vertices and 1 faces"},
        BadFile{"huge.off", "OFF\n2000000000 2000000000 0\n0 0 0\n",
                "line 2: the header announces 2000000000 vertices"},
        BadFile{"fourd.off", "4OFF\n1 0 0\n0 0 0 0\n", "line 1: unsupported OFF header \"4OFF\""},
        BadFile{"index.ply", kPlyHead + "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n",
                "line 13: vertex index 7 is not below"},
        BadFile{"type.ply", kPlyHead + "0 0 0\n1 0 0\n0 1 0\n300 0 1 2\n",
                "line 13: \"300\" is not a value"},
        BadFile{"extra.ply", kPlyHead + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n5\n",
                "line 14: unexpected data"},
        BadFile{"noend.ply", "ply\nformat ascii 1.0\nelement vertex 1\n",
                "line 3: the header has no end_header"},
        BadFile{
            "huge.ply",
            "ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\nproperty float x\n"
            "end_header\n",
            "the header announces 4000000000 vertex elements"},
        BadFile{"cut.ply", Cut(CubeBinaryPly(false), CubeBinaryPly(false).size() - 3),
                "face 5: the file ends inside this element"},
        BadFile{"index_binary.ply", TwoTrianglesPly(7),
                "face 1: vertex index 7 is not below the vertex count 3"},
        BadFile{"negative_binary.ply", TwoTrianglesPly(-1),
                "face 1: vertex index -1 is not below the vertex count 3"},
        BadFile{"cut_face.ply", Cut(TwoTrianglesPly(2), TwoTrianglesPly(2).size() - 6),
                "face 1: the file ends inside this element"},
        BadFile{"flag_cut_off.ply", FlagCutOffPly(), "face 0: the file ends inside this element"},
        BadFile{"vertices_beyond_int.ply",
                "ply\nformat binary_little_endian 1.0\nelement vertex 21\n"
                "element vertex 2147483647\nend_header\n",
                "more vertices than a mesh can hold"},
        BadFile{
            "nan.stl",
            "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex nan 0 0\nvertex 0 1 0\n"
            "endloop\nendfacet\nendsolid x\n",
            "line 5: a vertex that is not a number"},
        BadFile{"cut.stl", Cut(CubeAsciiStl(), 200), "line 12: the file ends inside a facet"},
        BadFile{"cut_binary.stl", Cut(CubeBinaryStl(), 84 + 50 * 3 + 20), "neither an ASCII STL"}),
    FileCaseName());

// Files of stl-models (tests/data/stl-models): its broken ones and a tetrahedron with -0
// coordinates.
struct StlModel {
  // Relative to STL_MODELS_DIR, with its folder.
  const char* file;
  // True if ReadStl must return a mesh, false if it must throw; it decides how expected is
  // understood.
  bool read;
  std::string expected;  // the error's text after the file name, or the mesh's counts
};

// Without this GoogleTest would print the struct as raw bytes, pointer included, which can differ
// from run to run.
void PrintTo(const StlModel& m, std::ostream* os) { *os << m.file; }

class StlModels : public testing::TestWithParam<StlModel> {};

// The wording is fixed and has no singular, so the table must say "1 triangles" for a single
// facet.
std::string Counts(const meshio::Mesh& m) {
  return std::to_string(m.vertices.size()) + " vertices, " + std::to_string(m.triangles.size()) +
         " triangles";
}

// The path is handed to ReadStl as the file's name, so an error is expected to start with the full
// path. A wrong outcome prints what happened instead: the counts of a mesh that should have been
// refused, or the text of an unexpected error.
TEST_P(StlModels, ReadOrRefusedAsTheirFaultDeserves) {
  const std::string path = std::string(STL_MODELS_DIR) + "/" + GetParam().file;
  const std::string bytes = FileBytes(path);
  try {
    const meshio::Mesh m = meshio::ReadStl(bytes, path);
    EXPECT_TRUE(GetParam().read) << Counts(m);
    EXPECT_EQ(Counts(m), GetParam().expected);
  } catch (const meshio::Error& e) {
    EXPECT_FALSE(GetParam().read) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind(path + ": " + GetParam().expected, 0), 0u) << e.what();
  }
}

// No name generator is given, so the cases are numbered; the paths contain slashes and dots, which
// GoogleTest does not allow in test names. The vertex counts show that equal corners are merged:
// the tetrahedron's 4 facets have 12 corners but 4 vertices, and -0 must equal 0 for that. Wrong
// normals, a missing face and a mismatched solid name are accepted, while a wrong number of
// vertices in a facet is refused.
INSTANTIATE_TEST_SUITE_P(
    Broken, StlModels,
    testing::Values(
        StlModel{"broken/empty.stl", false, "line 1: not an STL file"},
        StlModel{"broken/fourVertices.ascii.stl", false,
                 "line 7: a facet with more than three vertices"},
        StlModel{"broken/quad.ascii.stl", false, "line 7: a facet with more than three vertices"},
        StlModel{"broken/twoVertices.ascii.stl", false, "line 6: a facet with 2 vertices"},
        StlModel{"broken/incorrectFaceCounter.bin.stl", false, "neither an ASCII STL"},
        StlModel{"broken/missingEndsolid.ascii.stl", false,
                 "line 30: the file ends before \"endsolid\""},
        StlModel{"broken/missingNormal.ascii.stl", false, "line 24: expected a normal component"},
        StlModel{"broken/wrongHeader.bin.stl", true, "8 vertices, 12 triangles"},
        StlModel{"broken/notANumberNormal.ascii.stl", true, "4 vertices, 4 triangles"},
        StlModel{"broken/missingFace.ascii.stl", true, "4 vertices, 3 triangles"},
        StlModel{"broken/singleFace.ascii.stl", true, "3 vertices, 1 triangles"},
        StlModel{"broken/solidNameMismatch.ascii.stl", true, "4 vertices, 4 triangles"},
        StlModel{"broken/wrongNormal.ascii.stl", true, "4 vertices, 4 triangles"},
        StlModel{"broken/wrongNormals.ascii.stl", true, "4 vertices, 4 triangles"},
        StlModel{"polytopes/tetrahedronMinusZero.bin.stl", true, "4 vertices, 4 triangles"},
        StlModel{"objects/gearwheel.bin.stl", true, "1222 vertices, 2444 triangles"}));

}  // namespace
}  // namespace meshio_test
