// orvu on files that are broken, cut short or lie about their size: each run ends with a
// clear error naming the file, exit code 1 and no output file, or, where the damaged file
// is still a valid one, with strips that pass --check. No run may crash or touch memory
// in proportion to a count that the file does not back.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>

#include "tests/host/orvu_process.h"
#include "tests/host/samples.h"

namespace orvu_test {
namespace {

namespace fs = std::filesystem;

std::size_t FilesIn(const std::string& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// Runs orvu on path, writing dir/out.ply; the run must either refuse the file cleanly
// or produce strips that check. Returns whether it succeeded.
bool RunsCleanly(const std::string& path, const std::string& dir) {
  const std::string out = dir + "/out.ply";
  fs::remove(out);
  const std::size_t files = FilesIn(dir);
  const Outcome o = RunOrvu({"run", path, "-o", out, "--check", "--no-gui"}, dir);
  if (o.exit_code == 0) {
    EXPECT_NE(o.out.find("checked         yes"), std::string::npos) << path << "\n" << o.out;
    EXPECT_TRUE(Exists(out)) << path;
    return true;
  }
  EXPECT_EQ(o.exit_code, 1) << path << " (a crash shows as 128 + signal)\n" << o.err;
  EXPECT_EQ(o.err.rfind("orvu: " + path + ": ", 0), 0u) << "the error names the file: " << o.err;
  EXPECT_EQ(o.out, "") << path;
  EXPECT_EQ(FilesIn(dir), files) << path << ": nothing is written on failure";
  return false;
}

// Every file of the package's broken/ folder, whatever it holds; tests/host checks what
// each one is refused for.
TEST(BrokenFiles, EveryBrokenStlModelEndsCleanly) {
  ASSERT_TRUE(Exists(STL_MODELS_DIR)) << STL_MODELS_DIR << " is missing";
  const std::string dir = TempFolder("stl_models_broken");
  int runs = 0, refused = 0;
  for (const auto& entry : fs::directory_iterator(std::string(STL_MODELS_DIR) + "/broken")) {
    if (!entry.is_regular_file()) continue;
    ++runs;
    if (!RunsCleanly(entry.path().string(), dir)) ++refused;
  }
  EXPECT_GE(runs, 10);
  EXPECT_GT(refused, 0);
}

struct TValidFile {
  const char* Name;
  std::string Bytes;
  bool MayStayValid;  // a cut at a line end can leave a smaller valid file
};

void PrintTo(const TValidFile& f, std::ostream* os) { *os << f.Name; }

class TruncatedFile : public ::testing::TestWithParam<TValidFile> {};

// Cuts at 0/16 to 15/16 of the length. PLY, OFF and binary STL announce their size, and
// an ASCII STL ends with endsolid, so every cut of those is refused; OBJ has neither, and
// a cut copy that parses must then pass --check.
TEST_P(TruncatedFile, EverySixteenthIsRefusedOrStillChecks) {
  const TValidFile& f = GetParam();
  const std::string dir = TempFolder(std::string("cut_") + f.Name);
  const std::string whole = dir + "/whole_" + f.Name;
  WriteFile(whole, f.Bytes);
  ASSERT_TRUE(RunsCleanly(whole, dir)) << "the uncut file is valid";
  fs::remove(dir + "/out.ply");
  for (std::size_t k = 0; k < 16; ++k) {
    const std::string path = dir + "/cut" + std::to_string(k) + "_" + f.Name;
    WriteFile(path, f.Bytes.substr(0, f.Bytes.size() * k / 16));
    const bool ran = RunsCleanly(path, dir);
    if (!f.MayStayValid) {
      EXPECT_FALSE(ran) << f.Name << " cut at " << k << "/16 was accepted";
    }
    fs::remove(dir + "/out.ply");
    fs::remove(path);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, TruncatedFile,
                         ::testing::Values(TValidFile{"ascii.ply", CubeAsciiPly(), false},
                                           TValidFile{"le.ply", CubeBinaryPly(false), false},
                                           TValidFile{"be.ply", CubeBinaryPly(true), false},
                                           TValidFile{"cube.obj", CubeObj(), true},
                                           TValidFile{"cube.off", CubeOff("OFF"), false},
                                           TValidFile{"cube_n.off", CubeOff("NOFF"), false},
                                           TValidFile{"ascii.stl", CubeAsciiStl(), false},
                                           TValidFile{"binary.stl", CubeBinaryStl(), false}),
                         [](const auto& info) {
                           std::string n = info.param.Name;
                           for (char& c : n)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// The most memory any orvu run of this test process has held (Linux counts kilobytes).
long PeakChildKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

struct TLyingFile {
  const char* Name;
  std::string Bytes;
  const char* Message;  // after "FILE: "
};

void PrintTo(const TLyingFile& f, std::ostream* os) { *os << f.Name; }

class LyingHeader : public ::testing::TestWithParam<TLyingFile> {};

// A header that claims 2^31 - 1 vertices or faces in a file of a few bytes is refused by
// the size check, and the run stays small: nothing was reserved and touched for the count.
// OBJ has no counts to claim.
TEST_P(LyingHeader, IsRefusedBeforeAnyLargeAllocation) {
  const TLyingFile& f = GetParam();
  const std::string dir = TempFolder(std::string("lying_") + f.Name);
  const std::string path = dir + "/" + f.Name;
  WriteFile(path, f.Bytes);
  const std::string out = dir + "/out.ply";
  const Outcome o = RunOrvu({"run", path, "-o", out, "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_NE(o.err.find(path + ": " + f.Message), std::string::npos) << o.err;
  EXPECT_FALSE(Exists(out));
  EXPECT_LT(PeakChildKilobytes(), 512 * 1024) << "orvu held more than 512 MiB";
}

const std::string kPlyVertex = "property float x\nproperty float y\nproperty float z\n";
const std::string kPlyFace = "property list uchar int vertex_indices\n";

std::string BinaryStlClaiming(std::uint32_t triangles) {
  std::string s(80, ' ');
  Put<std::uint32_t>(s, triangles, false);
  return s + std::string(50, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Formats, LyingHeader,
    ::testing::Values(TLyingFile{"vertices_ascii.ply",
                                 "ply\nformat ascii 1.0\nelement vertex 2147483647\n" + kPlyVertex +
                                     "end_header\n0 0 0\n",
                                 "the header announces 2147483647 vertex elements"},
                      TLyingFile{"faces_binary.ply",
                                 "ply\nformat binary_little_endian 1.0\nelement vertex 3\n" +
                                     kPlyVertex + "element face 2147483647\n" + kPlyFace +
                                     "end_header\n" + std::string(40, '\0'),
                                 "the header announces 2147483647 face elements"},
                      TLyingFile{"vertices.off", "OFF\n2147483647 1 0\n0 0 0\n",
                                 "line 2: the header announces 2147483647 vertices"},
                      TLyingFile{"faces.off", "OFF\n3 2147483647 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
                                 "line 2: the header announces 3 vertices and 2147483647 faces"},
                      TLyingFile{"faces_binary.stl", BinaryStlClaiming(0x7FFFFFFF),
                                 "neither an ASCII STL"}),
    [](const auto& info) {
      std::string n = info.param.Name;
      for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return n;
    });

// Elements without properties take no bytes, so no size bounds their counts: reading
// them one by one took billions of steps for a header line.
TEST(EmptyElements, AreSkippedWhateverTheirCount) {
  const std::string dir = TempFolder("ply_empty_elements");
  const std::string path = dir + "/empty_elements.ply";
  std::string header = "ply\nformat binary_little_endian 1.0\n";
  for (int i = 0; i < 20; ++i) header += "element nothing" + std::to_string(i) + " 2147483647\n";
  WriteFile(path, header + "element vertex 3\n" + kPlyVertex + "element face 1\n" + kPlyFace +
                      "end_header\n" + std::string(12, '\0') + std::string("\0\0\x80\x3f", 4) +
                      std::string(8, '\0') + std::string(4, '\0') + std::string("\0\0\x80\x3f", 4) +
                      std::string(4, '\0') + std::string("\x03\0\0\0\0\x01\0\0\0\x02\0\0\0", 13));
  const Outcome o = RunOrvu({"run", path, "--check", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 0) << o.err;
  EXPECT_NE(o.out.find("checked         yes"), std::string::npos) << o.out;
}

// Numbers where the OFF reader wants a whole count or index: NaN and values beyond any
// integer were converted before they were checked.
struct TOffFace {
  const char* Name;
  const char* Face;
  const char* Message;  // after "FILE: line 6: "
};

void PrintTo(const TOffFace& f, std::ostream* os) { *os << f.Name; }

class OffNumbers : public ::testing::TestWithParam<TOffFace> {};

TEST_P(OffNumbers, AreRefusedWithTheirLine) {
  const std::string dir = TempFolder(std::string("off_numbers_") + GetParam().Name);
  const std::string path = dir + "/numbers.off";
  WriteFile(path, std::string("OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n") + GetParam().Face + "\n");
  const Outcome o = RunOrvu({"run", path, "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_NE(o.err.find(path + ": line 6: " + GetParam().Message), std::string::npos) << o.err;
}

INSTANTIATE_TEST_SUITE_P(
    Faces, OffNumbers,
    ::testing::Values(TOffFace{"HugeCount", "1e30 0 1 2", "a face needs at least 3 vertices"},
                      TOffFace{"NanCount", "nan 0 1 2", "a face needs at least 3 vertices"},
                      TOffFace{"HugeIndex", "3 0 1 7e30", "vertex index 7e+30 is not below"},
                      TOffFace{"NanIndex", "3 0 nan 2", "vertex index nan is not below"},
                      TOffFace{"FractionIndex", "3 0 1 2.5", "vertex index 2.5 is not below"}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orvu_test
