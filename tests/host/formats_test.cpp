// orvu reading every format, good files and bad, and writing PLY and OBJ back.
#include <gtest/gtest.h>

#include <filesystem>

#include "orvu_process.h"
#include "samples.h"

namespace orvu_test {
namespace {

// The summary pads labels to 16 columns, so "vertices" is followed by eight spaces. The closing
// newline makes the match exact at its end: a search for 8 does not accept 80.
std::string Line(const std::string& label, const std::string& value) {
  std::string padded = label;
  padded.resize(16, ' ');
  return padded + value + "\n";
}

// A fan of n corners on a convex curve, one face.
std::string BigFaceObj(int n) {
  std::string s;
  // Corner i lies at (i, i*i, 0), on a parabola, so no three corners are in line and no triangle
  // of the face has zero area.
  for (int i = 0; i < n; ++i)
    s.append("v ")
        .append(std::to_string(i))
        .append(" ")
        .append(std::to_string(i * i))
        .append(" 0\n");
  s += "f";
  // OBJ counts vertices from 1. A face of n corners splits into n - 2 triangles, hence 298 for the
  // 300 corners used below.
  for (int i = 1; i <= n; ++i) s.append(" ").append(std::to_string(i));
  return s + "\n";
}

struct GoodFile {
  const char* name;
  std::string bytes;
  // The counts expected after faces are split: the six quads of a cube make 12 triangles.
  int vertices, triangles;
  bool normals;
};

// GoogleTest finds this overload through the argument's namespace and prints the file name for a
// failing case, not a dump of the struct with all the file's bytes.
void PrintTo(const GoodFile& f, std::ostream* os) { *os << f.name; }

class ReadsGoodFile : public testing::TestWithParam<GoodFile> {};

TEST_P(ReadsGoodFile, KeepsEveryVertexAndFaceAndChecks) {
  const GoodFile& f = GetParam();
  const std::string dir = TempFolder(std::string("good_") + f.name);
  const std::string path = dir + "/" + f.name;
  WriteFile(path, f.bytes);
  // With --check orvu tests its own strips against the mesh it read, so a good file has to survive
  // both the reading and the stripping.
  const Outcome o = RunOrvu({"run", path, "--check", "--no-gui"}, dir);
  ASSERT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find(Line("vertices", std::to_string(f.vertices))), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(Line("triangles", std::to_string(f.triangles))), std::string::npos) << o.out;
  // Comparing two truth values catches both errors: normals that got lost, and normals reported
  // for a file that gives none.
  EXPECT_EQ(o.out.find(", normals)") != std::string::npos, f.normals) << o.out;
  EXPECT_NE(o.out.find("checked         yes"), std::string::npos);
}

// In statements.obj negative indices count back from the last vertex: with five read, -5 -3 -2 are
// vertices 1, 3 and 4. Its pentagon gives three triangles and that face the fourth. In
// no_normals.obj the corners of one face name no normal, so the mesh is expected to have none,
// despite the vn line. The triangle (0 0 1) of degenerate.off still counts, which makes two.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReadsGoodFile,
    testing::Values(
        GoodFile{"cube.obj", CubeObj(), 8, 12, true},
        GoodFile{"cube.off", CubeOff("OFF"), 8, 12, false},
        GoodFile{"cube_c.off", CubeOff("COFF"), 8, 12, false},
        GoodFile{"cube_n.off", CubeOff("NOFF"), 8, 12, true},
        GoodFile{"cube_ascii.ply", CubeAsciiPly(), 8, 12, false},
        GoodFile{"cube_le.ply", CubeBinaryPly(false), 8, 12, true},
        GoodFile{"cube_be.ply", CubeBinaryPly(true), 8, 12, true},
        GoodFile{"cube_ascii.stl", CubeAsciiStl(), 8, 12, false},
        GoodFile{"cube_binary.stl", CubeBinaryStl(), 8, 12, false},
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
    [](const testing::TestParamInfo<GoodFile>& i) {
      // GoogleTest allows only letters, digits and underscores in a case name, so cube.obj becomes
      // cube_obj. Two files must still differ after this, since names in a suite have to be
      // unique.
      std::string n = i.param.name;
      // isalnum is undefined for negative values, which a plain char may hold; the cast keeps the
      // argument in range.
      for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

struct BadFile {
  const char* name;
  std::string bytes;
  const char* message;  // what the error must say, after "FILE: "
};

void PrintTo(const BadFile& f, std::ostream* os) { *os << f.name; }

class RefusesBadFile : public testing::TestWithParam<BadFile> {};

TEST_P(RefusesBadFile, NamesTheFileAndLineAndWritesNothing) {
  const BadFile& f = GetParam();
  const std::string dir = TempFolder(std::string("bad_") + f.name);
  const std::string path = dir + "/" + f.name;
  WriteFile(path, f.bytes);
  // Asking for a mesh and a picture lets the count of files below show that neither was begun
  // before the input was refused.
  const Outcome o =
      RunOrvu({"run", path, "-o", dir + "/out.ply", "--png", dir + "/out.png", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 1);
  // The message is a prefix of what may follow, so a case can stop before details it does not care
  // about.
  EXPECT_NE(o.err.find(path + ": " + f.message), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
  // A default-constructed iterator is the end of the listing, so the distance is the number of
  // entries in the folder. A partly written output would raise it to 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1)
      << "only the input is left";
}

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
  // The test v % 4 == 0 holds for 0, 4 and 8, which gives the vertices (1 0 0), (0 1 0) and (0 0
  // 1).
  for (int v = 0; v < 9; ++v) Put<float>(s, static_cast<float>(v % 4 == 0), false);
  // Each face takes 13 bytes, one for the count and twelve for the indices. Dropping the last 6
  // bytes therefore leaves face 0 whole and cuts face 1. A third of -1 is kept as such by the
  // signed index type, and the error is expected to show it as -1.
  for (const int last : {2, third}) {
    Put<std::uint8_t>(s, 3, false);
    for (const int i : {0, 1, last}) Put<std::int32_t>(s, i, false);
  }
  return s;
}

// A face whose list is followed by a property, cut right after the list.
std::string FlagCutOffPly() {
  std::string s =
      "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nelement face 1\nproperty list ushort uint vertex_indices\n"
      "property int flag\nend_header\n";
  // The same three unit vertices as in TwoTrianglesPly, so nothing before the face can be at
  // fault.
  for (int v = 0; v < 9; ++v) Put<float>(s, static_cast<float>(v % 4 == 0), false);
  Put<std::uint16_t>(s, 3, false);
  // The list is complete with its 2 + 12 bytes, and only the 4 bytes of flag are absent. The
  // reader must therefore check for the end of the file after a list too, not just inside it.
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
    [](const testing::TestParamInfo<BadFile>& i) {
      // The same replacement as for the good files: index.obj and index.off become index_obj and
      // index_off and stay distinct.
      std::string n = i.param.name;
      for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

// Files of stl-models (tests/data/stl-models): its broken ones, a tetrahedron with -0
// coordinates and a whole object.
struct StlModel {
  // Relative to STL_MODELS_DIR, with the subfolder.
  const char* file;
  int exit_code;
  std::string expected;  // in the summary (exit 0) or the error (exit 1)
};

void PrintTo(const StlModel& m, std::ostream* os) { *os << m.file; }

class StlModels : public testing::TestWithParam<StlModel> {};

TEST_P(StlModels, ReadOrRefusedAsTheirFaultDeserves) {
  const std::string path = std::string(STL_MODELS_DIR) + "/" + GetParam().file;
  // A missing file would also make orvu fail, and could be mistaken for the refusal that a case
  // expects; this stops the test with the real cause.
  ASSERT_TRUE(Exists(path)) << path << " is missing";
  const std::string dir = TempFolder("stl_models");
  const Outcome o = RunOrvu({"run", path, "--check", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, GetParam().exit_code) << o.err;
  // The exit code that came back, not the one expected, picks the stream, so after a surprise the
  // search still looks where orvu had something to say.
  EXPECT_NE((o.exit_code == 0 ? o.out : o.err).find(GetParam().expected), std::string::npos)
      << o.out << o.err;
}

// A bad normal is no reason to refuse a file, whereas a missing one is, as is a coordinate that is
// not a number (nan.stl above). The count of 4 vertices shows that equal corners are merged: a
// tetrahedron's four facets list 12 corners. For the one with -0 coordinates this needs -0 and 0
// to count as equal. No name function is given, so GoogleTest numbers these cases by position.
INSTANTIATE_TEST_SUITE_P(
    Broken, StlModels,
    testing::Values(
        StlModel{"broken/empty.stl", 1, "not an STL file"},
        StlModel{"broken/fourVertices.ascii.stl", 1,
                 "line 7: a facet with more than three vertices"},
        StlModel{"broken/quad.ascii.stl", 1, "line 7: a facet with more than three vertices"},
        StlModel{"broken/twoVertices.ascii.stl", 1, "line 6: a facet with 2 vertices"},
        StlModel{"broken/incorrectFaceCounter.bin.stl", 1, "neither an ASCII STL"},
        StlModel{"broken/missingEndsolid.ascii.stl", 1, "the file ends before \"endsolid\""},
        StlModel{"broken/missingNormal.ascii.stl", 1, "line 24: expected a normal component"},
        StlModel{"broken/wrongHeader.bin.stl", 0, Line("triangles", "12")},
        StlModel{"broken/notANumberNormal.ascii.stl", 0, Line("triangles", "4")},
        StlModel{"broken/missingFace.ascii.stl", 0, Line("triangles", "3")},
        StlModel{"broken/singleFace.ascii.stl", 0, Line("vertices", "3")},
        StlModel{"broken/solidNameMismatch.ascii.stl", 0, Line("vertices", "4")},
        StlModel{"broken/wrongNormal.ascii.stl", 0, Line("vertices", "4")},
        StlModel{"broken/wrongNormals.ascii.stl", 0, Line("vertices", "4")},
        StlModel{"polytopes/tetrahedronMinusZero.bin.stl", 0, Line("vertices", "4")},
        StlModel{"objects/gearwheel.bin.stl", 0, "checked         yes"}));

// Every output format read back: the same mesh, and strips that still check.
TEST(Outputs, EveryFormatWrittenReadsBackAndChecks) {
  const std::string dir = TempFolder("outputs");
  // One run writes all three files, so they hold the same strips and any difference on reading
  // back comes from a format.
  const Outcome first = RunOrvu({"run", BUNDLED_MESH, "--no-gui", "-o", dir + "/b.ply", "-o",
                                 dir + "/a.ply", "--ascii", "-o", dir + "/t.obj"},
                                dir);
  // The loop below reads what this run wrote, so going on after a failure would only add
  // misleading errors.
  ASSERT_EQ(first.exit_code, 0) << first.err;
  for (const char* name : {"b.ply", "a.ply", "t.obj"}) {
    const Outcome again = RunOrvu({"run", dir + "/" + name, "--check", "--no-gui"}, dir);
    EXPECT_EQ(again.exit_code, 0) << name << again.err;
    // Twice 10000 vertices is 20000 triangles. Exact figures show that no vertex was split or
    // merged and no triangle dropped on the way through the file.
    EXPECT_NE(again.out.find(Line("triangles", "20000")), std::string::npos) << name;
    EXPECT_NE(again.out.find(Line("vertices", "10000")), std::string::npos) << name;
    EXPECT_NE(again.out.find(", normals"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace orvu_test
