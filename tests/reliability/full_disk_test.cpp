// orvu writing onto a file system with no room: the run names the file it could not
// write, exits 1, and leaves the folder exactly as it was, an earlier file of the same
// name byte for byte and no temporary file beside it. Each writer is tried on a disk that
// is full before it starts and on one that fills part way through its file; a run over
// many files on one that fills after its first file keeps that file whole and reports the
// rest. A run with an output it cannot write writes none of the others either.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/host/orvu_process.h"
#include "tests/reliability/full_disk.h"

namespace orvu_test {
namespace {

namespace fs = std::filesystem;

// Room for one whole output of a run over many files and the part of another.
constexpr std::int64_t kDiskSize = 2 << 20;
// Room for a few pages of a file: every output of the case is larger, so it fails part way.
constexpr std::int64_t kPartWay = 16 << 10;

// One orvu command onto the full disk. In Args, "{disk}" stands for the disk's folder,
// "{mesh}" for the bundled mesh and "{second}" for a copy of it named second.ply. On a
// roomy folder the same command must succeed and write each of Written and Files; on the
// disk it must fail naming the first of Files (a run over many files: each of them).
struct TFullDiskCase {
  const char* Name;
  std::vector<std::string> Args;
  std::vector<std::string> Files;  // relative to {disk}, in the order orvu writes them
  std::int64_t FreeBytes;          // 0: full before the run; kPartWay: fills part way
  // Written before the disk fills, each checked whole: the disk has room for them on top
  // of FreeBytes.
  std::vector<std::string> Written = {};
  bool Batch = false;  // many files, each failure reported on its own
};

void PrintTo(const TFullDiskCase& c, std::ostream* os) { *os << c.Name; }

std::vector<std::string> Expand(const std::vector<std::string>& args, const std::string& disk,
                                const std::string& second) {
  std::vector<std::string> out;
  for (std::string a : args) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{disk}", disk},
                                     {"{dir}", disk},
                                     {"{mesh}", ORVU_SAMPLE_MESH},
                                     {"{second}", second}}) {
      for (std::size_t at; (at = a.find(key)) != std::string::npos;) {
        a.replace(at, key.size(), value);
      }
    }
    out.push_back(a);
  }
  return out;
}

using TContents = std::map<std::string, std::string>;

// Every file under folder with its bytes.
TContents Contents(const std::string& folder) {
  TContents files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files[fs::relative(entry.path(), folder).string()] =
        entry.is_regular_file() ? ReadFile(entry.path().string()) : "(folder)";
  }
  return files;
}

// What differs between two listings, one line a file.
std::vector<std::string> Changes(const TContents& before, const TContents& after) {
  std::vector<std::string> changes;
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    if (now == after.end()) {
      changes.push_back(name + " is gone");
    } else if (now->second != bytes) {
      changes.push_back(name + " changed");
    }
  }
  for (const auto& [name, bytes] : after) {
    if (before.count(name) == 0) {
      changes.push_back(name + " is new (" + std::to_string(bytes.size()) + " bytes)");
    }
  }
  return changes;
}

class FullDiskRun : public ::testing::TestWithParam<std::tuple<TFullDiskCase, bool>> {};

// The second parameter: whether each output already exists on the disk.
TEST_P(FullDiskRun, NamesTheFileExitsOneAndLeavesTheFolderAsItWas) {
  const auto& [c, existing] = GetParam();
  const std::string work =
      TempFolder(std::string("full_disk_") + c.Name + (existing ? "_over" : ""));
  const std::string roomy = work + "/roomy", disk = work + "/disk",
                    second = work + "/in/second.ply";
  fs::create_directories(roomy);
  fs::create_directories(disk);
  fs::create_directories(work + "/in");
  fs::copy_file(ORVU_SAMPLE_MESH, second);

  const Outcome reference = RunOrvu(Expand(c.Args, roomy, second), work);
  ASSERT_EQ(reference.exit_code, 0) << "the command itself must succeed:\n" << reference.err;
  std::int64_t smallest = INT64_MAX, room = 0;
  for (const std::string& file : c.Files) {
    ASSERT_TRUE(Exists(roomy + "/" + file)) << file;
    smallest = std::min<std::int64_t>(smallest, fs::file_size(roomy + "/" + file));
  }
  constexpr std::int64_t kPage = 4096;
  for (const std::string& file : c.Written) {
    ASSERT_TRUE(Exists(roomy + "/" + file)) << file;
    room +=
        (static_cast<std::int64_t>(fs::file_size(roomy + "/" + file)) + kPage - 1) / kPage * kPage;
  }

  FullDisk full(disk, kDiskSize);
  if (!full.mounted()) GTEST_SKIP() << "no file system of the test's own to fill: " << full.why();
  if (existing) {
    for (const std::string& file : c.Files) WriteFile(disk + "/" + file, "what was here before\n");
    for (const std::string& file : c.Written)
      WriteFile(disk + "/" + file, "what was here before\n");
  }
  const std::int64_t free_bytes = full.Fill(room + c.FreeBytes);
  ASSERT_LT(free_bytes - room, smallest) << "each output must be larger than the room left";
  ASSERT_GE(free_bytes, room) << "room for the files written first";
  auto before = Contents(disk);

  const Outcome o = RunOrvu(Expand(c.Args, disk, second), work);
  EXPECT_EQ(o.exit_code, 1) << o.err;
  if (c.Batch) {
    for (const std::string& file : c.Files) {
      EXPECT_NE(o.err.find(": " + disk + "/" + file + ": "), std::string::npos)
          << file << " is reported: " << o.err;
    }
    for (const std::string& file : c.Written) {
      EXPECT_EQ(o.err.find(disk + "/" + file), std::string::npos)
          << file << " is not reported: " << o.err;
    }
  } else {
    EXPECT_EQ(o.err.rfind("orvu: " + disk + "/" + c.Files.front() + ": ", 0), 0u)
        << "the error names the file: " << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_NE(o.err.find("No space left on device"), std::string::npos) << o.err;
  auto after = Contents(disk);
  for (const std::string& file : c.Written) {
    ASSERT_TRUE(Exists(disk + "/" + file)) << file;
    const Outcome check =
        RunOrvu({"run", disk + "/" + file, "--check", "--no-gui", "--json", "-", "-q"}, work);
    EXPECT_EQ(check.exit_code, 0) << file << " is whole: " << check.err;
    EXPECT_NE(check.out.find("\"triangles\": 20000"), std::string::npos) << check.out;
    before.erase(file);
    after.erase(file);
  }
  EXPECT_EQ(Changes(before, after), std::vector<std::string>{})
      << "files kept whole, nothing new, no temporary file";
}

// Every writer orvu has, on a 20 000-triangle mesh (each output well above kPartWay).
const std::vector<TFullDiskCase> kWriters = {
    {"BinaryPly", {"run", "{mesh}", "-o", "{disk}/out.ply"}, {"out.ply"}, 0},
    {"BinaryPlyPartWay", {"run", "{mesh}", "-o", "{disk}/out.ply"}, {"out.ply"}, kPartWay},
    {"AsciiPly", {"run", "{mesh}", "--ascii", "-o", "{disk}/out.ply"}, {"out.ply"}, 0},
    {"AsciiPlyPartWay",
     {"run", "{mesh}", "--ascii", "-o", "{disk}/out.ply"},
     {"out.ply"},
     kPartWay},
    {"Obj", {"run", "{mesh}", "-o", "{disk}/out.obj"}, {"out.obj"}, 0},
    {"ObjPartWay", {"run", "{mesh}", "-o", "{disk}/out.obj"}, {"out.obj"}, kPartWay},
    {"Png", {"run", "{mesh}", "--png", "{disk}/out.png", "--size", "400x300"}, {"out.png"}, 0},
    {"PngPartWay",
     {"run", "{mesh}", "--png", "{disk}/out.png", "--size", "400x300"},
     {"out.png"},
     kPartWay},
    // glTF: the buffer embedded in a .gltf, in the BIN chunk of a .glb.
    {"Gltf", {"run", "{mesh}", "-o", "{disk}/out.gltf"}, {"out.gltf"}, 0},
    {"GltfPartWay", {"run", "{mesh}", "-o", "{disk}/out.gltf"}, {"out.gltf"}, kPartWay},
    {"Glb", {"run", "{mesh}", "-o", "{disk}/out.glb"}, {"out.glb"}, 0},
    {"GlbPartWay", {"run", "{mesh}", "-o", "{disk}/out.glb"}, {"out.glb"}, kPartWay},
    // The summary is smaller than a page, so it only meets a disk that is already full.
    {"Json", {"run", "{mesh}", "--json", "{disk}/summary.json"}, {"summary.json"}, 0},
    // Mesh files first, then the picture, then the summary: the first one stops the run.
    {"EveryWriter",
     {"run", "{mesh}", "-o", "{disk}/out.ply", "-o", "{disk}/out.obj", "--png", "{disk}/out.png",
      "--json", "{disk}/summary.json"},
     {"out.ply", "out.obj", "out.png", "summary.json"},
     0},
    // Many files, one worker at a time, so that they are written in order.
    {"BatchPly",
     {"run", "{mesh}", "{second}", "-d", "{disk}", "--to", "ply", "--jobs", "1", "-q", "--no-gui"},
     {"torus_knot.ply", "second.ply"},
     0,
     {},
     true},
    {"BatchObj",
     {"run", "{mesh}", "{second}", "-d", "{disk}", "--to", "obj", "--jobs", "2", "-q", "--no-gui"},
     {"torus_knot.obj", "second.obj"},
     0,
     {},
     true},
    {"BatchGltf",
     {"run", "{mesh}", "{second}", "-d", "{disk}", "--to", "gltf", "--jobs", "2", "-q", "--no-gui"},
     {"torus_knot.gltf", "second.gltf"},
     0,
     {},
     true},
    {"BatchGlb",
     {"run", "{mesh}", "{second}", "-d", "{disk}", "--to", "glb", "--jobs", "1", "-q", "--no-gui"},
     {"torus_knot.glb", "second.glb"},
     0,
     {},
     true},
    // Room for the first file only: it stays whole, the second is reported.
    {"BatchPlyPartWay",
     {"run", "{mesh}", "{second}", "-d", "{disk}", "--to", "ply", "--jobs", "1", "-q", "--no-gui"},
     {"second.ply"},
     kPartWay,
     {"torus_knot.ply"},
     true},
    {"BatchGlbPartWay",
     {"run", "{mesh}", "{second}", "-d", "{disk}", "--to", "glb", "--jobs", "1", "-q", "--no-gui"},
     {"second.glb"},
     kPartWay,
     {"torus_knot.glb"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Writers, FullDiskRun,
                         ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) +
                                  (std::get<1>(info.param) ? "OverExistingFiles" : "");
                         });

// A run whose last output cannot be written: none is put in place. In Args, "{dir}" is a
// roomy folder and "{dir}/plain" a file, not a folder (a missing folder orvu makes).
struct TUnwritableCase {
  const char* Name;
  std::vector<std::string> Args;
  std::vector<std::string> Files;  // the outputs that could be written, relative to {dir}
  std::string Reported;            // the file the error names
};

void PrintTo(const TUnwritableCase& c, std::ostream* os) { *os << c.Name; }

class UnwritableOutput : public ::testing::TestWithParam<std::tuple<TUnwritableCase, bool>> {};

TEST_P(UnwritableOutput, NoOutputIsWrittenAndEarlierFilesStayAsTheyWere) {
  const auto& [c, existing] = GetParam();
  const std::string name = std::string("unwritable_") + c.Name + (existing ? "_over" : "");
  const std::string dir = TempFolder(name), config = TempFolder(name + "_config");
  WriteFile(dir + "/plain", "a file where a folder is wanted\n");
  if (existing) {
    for (const std::string& file : c.Files) WriteFile(dir + "/" + file, "what was here before\n");
  }
  const auto before = Contents(dir);
  const Outcome o = RunOrvu(Expand(c.Args, dir, ""), config);
  EXPECT_EQ(o.exit_code, 1) << o.err;
  EXPECT_EQ(o.err.rfind("orvu: " + dir + "/" + c.Reported + ": ", 0), 0u) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(Changes(before, Contents(dir)), std::vector<std::string>{})
      << "nothing new, nothing changed";
}

const std::vector<TUnwritableCase> kUnwritable = {
    {"PlyThenObj",
     {"run", "{mesh}", "-o", "{dir}/a.ply", "-o", "{dir}/plain/b.obj"},
     {"a.ply"},
     "plain/b.obj"},
    {"MeshesThenPicture",
     {"run", "{mesh}", "-o", "{dir}/a.ply", "-o", "{dir}/a.obj", "--png", "{dir}/plain/a.png",
      "--size", "64x48"},
     {"a.ply", "a.obj"},
     "plain/a.png"},
    {"EverythingThenSummary",
     {"run", "{mesh}", "-o", "{dir}/a.obj", "--png", "{dir}/a.png", "--size", "64x48", "--json",
      "{dir}/plain/summary.json"},
     {"a.obj", "a.png"},
     "plain/summary.json"},
    {"GlbThenGltf",
     {"run", "{mesh}", "-o", "{dir}/a.glb", "-o", "{dir}/plain/a.gltf"},
     {"a.glb"},
     "plain/a.gltf"},
};

INSTANTIATE_TEST_SUITE_P(Outputs, UnwritableOutput,
                         ::testing::Combine(::testing::ValuesIn(kUnwritable), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) +
                                  (std::get<1>(info.param) ? "OverExistingFiles" : "");
                         });

}  // namespace
}  // namespace orvu_test
