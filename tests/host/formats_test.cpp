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

// What each reader holds is tested in tests/meshio; here orvu runs on a file of each format.
INSTANTIATE_TEST_SUITE_P(Formats, ReadsGoodFile, testing::ValuesIn(CubeFiles()), FileCaseName());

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

const std::string kPlyHead =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
    "property float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";

// Each reader's faults and their messages are tested in tests/meshio; here orvu reports one
// of each reader and writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Formats, RefusesBadFile,
    testing::Values(
        BadFile{"index.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n\nf 1 2 3\nf 1 2 9\n",
                "line 6: a vertex index out of range"},
        BadFile{"index.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
                "line 6: vertex index 3 is not below"},
        BadFile{"index.ply", kPlyHead + "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n",
                "line 13: vertex index 7 is not below"},
        BadFile{"cut.ply", CubeBinaryPly(false).substr(0, CubeBinaryPly(false).size() - 3),
                "face 5: the file ends inside this element"},
        BadFile{"cut.stl", CubeAsciiStl().substr(0, 200), "line 12: the file ends inside a facet"},
        // An empty file, alike in every format.
        BadFile{"empty.obj", "", "the file is empty"},
        BadFile{"empty.off", "", "the file is empty"},
        BadFile{"empty.ply", "", "the file is empty"},
        BadFile{"empty.stl", "", "the file is empty"},
        BadFile{"empty.gltf", "", "the file is empty"},
        BadFile{"empty.glb", "", "the file is empty"}),
    FileCaseName());

// An OFF file whose header counts fewer faces than it lists: the header's count, and a note.
TEST(Off, MoreFacesThanTheHeaderSaysAreLeftOutWithANote) {
  const std::string dir = TempFolder("off_more_faces");
  const std::string path = dir + "/tet.off";
  WriteFile(path, "OFF\n4 3 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n");
  const Outcome o = RunOrvu({"run", path, "--check", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("\ntriangles       3\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find(path + ": line 10: more after the 3 faces the header announces; left out"),
            std::string::npos)
      << o.out;
}

// A whole object of stl-models (tests/data/stl-models), read from its file and checked;
// its broken files are read in tests/meshio.
TEST(StlModels, ObjectReadAndChecked) {
  const std::string path = std::string(STL_MODELS_DIR) + "/objects/gearwheel.bin.stl";
  ASSERT_TRUE(Exists(path)) << path << " is missing";
  const Outcome o = RunOrvu({"run", path, "--check", "--no-gui"}, TempFolder("stl_models"));
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("checked         yes"), std::string::npos) << o.out;
}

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

// The triangles go before a glTF output only once no later output reads them: each output
// is the same before and after the glTF ones.
TEST(Outputs, TheSameWhereverTheGltfOutputsComeInTheOrder) {
  const std::string dir = TempFolder("outputs_order");
  const Outcome run = RunOrvu({"run", BUNDLED_MESH, "--no-gui", "-o", dir + "/a.ply", "-o",
                               dir + "/g.glb", "-o", dir + "/b.ply", "-o", dir + "/h.glb"},
                              dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(dir + "/a.ply"), ReadFile(dir + "/b.ply"));
  EXPECT_EQ(ReadFile(dir + "/g.glb"), ReadFile(dir + "/h.glb"));
  const Outcome again = RunOrvu({"run", dir + "/b.ply", "--check", "--no-gui"}, dir);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find(Line("triangles", "20000")), std::string::npos) << again.out;
}

}  // namespace
}  // namespace orvu_test
