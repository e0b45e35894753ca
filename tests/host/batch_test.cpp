// orvu run -d: many files, each in a worker process of its own; a broken file among them,
// outputs that would replace inputs, the progress bar as a terminal shows it, and a run
// ended by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "orvu_process.h"
#include "samples.h"

namespace orvu_test {
namespace {

namespace fs = std::filesystem;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The table's row of a file: its name and the figures after it.
std::string Row(const std::string& table, const std::string& file) {
  const std::size_t at = table.find(file + " ");
  return at == std::string::npos ? "" : table.substr(at, table.find('\n', at) - at);
}

void CopyBundled(const std::string& to) {
  fs::create_directories(fs::path(to).parent_path());
  fs::copy_file(BUNDLED_MESH, to, fs::copy_options::overwrite_existing);
}

TEST(Batch, ABrokenFileFailsAloneAndIsListed) {
  const std::string dir = TempFolder("batch_broken");
  const std::string in = dir + "/in", out = dir + "/out";
  CopyBundled(in + "/a.ply");
  CopyBundled(in + "/sub/b.ply");
  ASSERT_EQ(RunOrvu({"run", BUNDLED_MESH, "-o", in + "/c.obj", "-q", "--no-gui"}, dir).exit_code,
            0);
  WriteFile(in + "/broken.ply",
            "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nend_header\n1\n");
  WriteFile(in + "/notes.txt", "not a mesh\n");

  const Outcome o = RunOrvu({"run", in, "-d", out, "-r", "--to", "obj", "--jobs", "2", "--check",
                             "--json", dir + "/batch.json", "--no-gui"},
                            dir);
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
  for (const char* good : {"/a.ply", "/c.obj", "/sub/b.ply"}) {
    EXPECT_NE(Row(o.out, in + good).find(" 20000 "), std::string::npos) << o.out;
    EXPECT_EQ(Row(o.out, in + good).substr(Row(o.out, in + good).size() - 2), "ok") << o.out;
  }
  EXPECT_EQ(Row(o.out, in + "/broken.ply").substr(Row(o.out, in + "/broken.ply").size() - 6),
            "failed")
      << o.out;
  EXPECT_NE(o.out.find("4 files, 3 ok, 1 failed, 60000 triangles"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("failed: " + in + "/broken.ply: the header announces 3 vertex elements"),
            std::string::npos)
      << o.out;
  EXPECT_EQ(o.out.find("notes.txt"), std::string::npos);
  EXPECT_EQ(o.err.find("files,"), std::string::npos) << "a bar on a pipe: " << o.err;

  std::vector<std::string> written;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (e.is_regular_file()) written.push_back(e.path().lexically_relative(out).string());
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"a.obj", "c.obj", "sub/b.obj"}));
  for (const std::string& w : written)
    EXPECT_EQ(Count(ReadFile(out + "/" + w), "\nf "), 20000u) << w;

  const std::string json = ReadFile(dir + "/batch.json");
  EXPECT_NE(json.find("\"failed\": 1"), std::string::npos) << json;
  EXPECT_EQ(Count(json, "\"status\": \"ok\""), 3u) << json;
  EXPECT_EQ(Count(json, "\"checked\": true"), 3u) << json;
  EXPECT_NE(json.find("\"error\": \"the header announces"), std::string::npos) << json;
}

// A module that takes its process down takes only its file's worker with it.
// The summaries are JSON whatever the file names: bytes that are not UTF-8 become U+FFFD.
TEST(Batch, AFileNameThatIsNotUtf8RunsAndItsSummariesStayJson) {
  const std::string dir = TempFolder("batch_latin1");
  CopyBundled(dir + "/in/caf\xe9.ply");
  const Outcome o = RunOrvu(
      {"run", dir + "/in", "-d", dir + "/out", "--json", dir + "/batch.json", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("1 files, 1 ok, 0 failed, 20000 triangles"), std::string::npos) << o.out;
  const std::string json = ReadFile(dir + "/batch.json");
  EXPECT_NE(json.find("\"input\": \"" + dir + "/in/caf\xef\xbf\xbd.ply\""), std::string::npos)
      << json;
  EXPECT_EQ(json.find('\xe9'), std::string::npos) << json;
  EXPECT_NE(json.find("\"failed\": 0"), std::string::npos) << json;
}

// Each worker runs with the batch's index buffer options.
TEST(Batch, TheIndexBufferOptionsReachEveryFile) {
  const std::string dir = TempFolder("batch_index_buffer");
  CopyBundled(dir + "/in/a.ply");
  const Outcome best =
      RunOrvu({"run", dir + "/in", "-d", dir + "/out", "--method", "best", "--best-by", "separate",
               "--index-buffer", "restart", "--json", "-", "--no-gui"},
              dir);
  EXPECT_EQ(best.exit_code, 0) << best.out << best.err;
  EXPECT_NE(best.out.find("\"index_buffer\": \"restart\""), std::string::npos) << best.out;
  EXPECT_NE(best.out.find("\"best_by\": \"separate\""), std::string::npos) << best.out;
  EXPECT_NE(best.out.find("best of five by separate indices"), std::string::npos) << best.out;

  const Outcome colors = RunOrvu(
      {"run", dir + "/in", "-d", dir + "/glb", "--to", "glb", "--strip-colors", "--no-gui"}, dir);
  EXPECT_EQ(colors.exit_code, 0) << colors.out << colors.err;
  EXPECT_NE(ReadFile(dir + "/glb/a.glb").find("\"COLOR_0\""), std::string::npos);
}

TEST(Batch, AWorkerThatDiesFailsOnlyItsFile) {
  const std::string dir = TempFolder("batch_abort");
  CopyBundled(dir + "/in/a.ply");
  WriteFile(dir + "/in/cube.off", CubeOff("OFF"));
  CopyBundled(dir + "/in/z.ply");
  const Outcome o = RunOrvu({"run", dir + "/in", "-d", dir + "/out", "--jobs", "1", "--module",
                             FAULTY_DIR "/libfaulty_kAbortsOnCube.so", "--no-gui"},
                            dir);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(o.out.find("3 files, 2 ok, 1 failed, 40000 triangles"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("failed: " + dir + "/in/cube.off: the worker was ended by signal 6"),
            std::string::npos)
      << o.out;
  EXPECT_TRUE(Exists(dir + "/out/a.ply"));
  EXPECT_TRUE(Exists(dir + "/out/z.ply"));
  EXPECT_FALSE(Exists(dir + "/out/cube.ply"));
}

TEST(Batch, AnOutputNeverReplacesAnInput) {
  const std::string dir = TempFolder("batch_inputs");
  CopyBundled(dir + "/in/a.ply");
  ASSERT_EQ(
      RunOrvu({"run", BUNDLED_MESH, "-o", dir + "/in/a.obj", "-q", "--no-gui"}, dir).exit_code, 0);
  const std::string ply = ReadFile(dir + "/in/a.ply"), obj = ReadFile(dir + "/in/a.obj");

  // Into the input's own folder: a.ply would be its own output, a.obj's output is a.ply.
  const Outcome same = RunOrvu({"run", dir + "/in", "-d", dir + "/in", "--no-gui"}, dir);
  EXPECT_EQ(same.exit_code, 1);
  EXPECT_EQ(Count(same.out, "would replace an input"), 2u) << same.out;
  // Elsewhere: both want out/a.ply; the first in name order gets it.
  const Outcome clash = RunOrvu({"run", dir + "/in", "-d", dir + "/out", "--no-gui"}, dir);
  EXPECT_EQ(clash.exit_code, 1);
  EXPECT_EQ(Row(clash.out, dir + "/in/a.obj").substr(Row(clash.out, dir + "/in/a.obj").size() - 2),
            "ok")
      << clash.out;
  EXPECT_NE(clash.out.find("failed: " + dir + "/in/a.ply: its output " + dir +
                           "/out/a.ply is already the output of " + dir + "/in/a.obj"),
            std::string::npos)
      << clash.out;
  EXPECT_EQ(ReadFile(dir + "/in/a.ply"), ply);
  EXPECT_EQ(ReadFile(dir + "/in/a.obj"), obj);
}

// A missing input is one failure among the files; the others still run.
TEST(Batch, MissingInputIsAFailure) {
  const std::string dir = TempFolder("batch_missing");
  CopyBundled(dir + "/a.ply");
  const Outcome o =
      RunOrvu({"run", dir + "/nothing.ply", dir + "/a.ply", "-d", dir + "/out", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(o.out.find("2 files, 1 ok, 1 failed, 20000 triangles"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("failed: " + dir + "/nothing.ply: no such file or folder"),
            std::string::npos)
      << o.out;
  EXPECT_TRUE(Exists(dir + "/out/a.ply"));
}

// Entries named like mesh files that cannot be read are failures of their own, not left out.
TEST(Batch, EntriesThatCannotBeReadAreListedAsFailures) {
  const std::string dir = TempFolder("batch_entries");
  const std::string in = dir + "/in";
  CopyBundled(in + "/a.ply");
  fs::create_directories(in + "/folder.obj");
  fs::create_symlink("nowhere.ply", in + "/dangling.ply");
  fs::create_symlink("loop_b.off", in + "/loop_a.off");
  fs::create_symlink("loop_a.off", in + "/loop_b.off");
  ASSERT_EQ(::mkfifo((in + "/pipe.stl").c_str(), 0644), 0);
  fs::create_symlink("a.ply", in + "/link.ply");  // a link to a file is that file
  const Outcome o = RunOrvu({"run", in, "-d", dir + "/out", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(o.out.find("6 files, 1 ok, 5 failed, 20000 triangles"), std::string::npos) << o.out;
  for (const auto& [name, why] :
       {std::pair{"dangling.ply", "a link to nothing (nowhere.ply)"},
        std::pair{"folder.obj", "a folder, not a mesh file (-r takes the files in it)"},
        std::pair{"loop_a.off", "a link loop"}, std::pair{"loop_b.off", "a link loop"},
        std::pair{"pipe.stl", "not a regular file"}}) {
    EXPECT_NE(o.out.find("failed: " + in + "/" + name + ": " + why), std::string::npos)
        << name << "\n"
        << o.out;
  }
}

// A file whose mode lets its reader not read it is a failure of its own, as the entries
// above. Root reads every file whatever its mode, so as root the batch runs as the user
// nobody (setpriv, of util-linux), in a folder made nobody's.
TEST(Batch, FileWithoutReadPermissionIsListedAsFailure) {
  const std::string dir = TempFolder("batch_unreadable");
  const std::string in = dir + "/in";
  CopyBundled(in + "/a.ply");
  CopyBundled(in + "/secret.ply");
  std::vector<std::string> launcher;
  if (::geteuid() == 0) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "root reads every file, and there is no user nobody";
    if (!Exists("/usr/bin/setpriv"))
      GTEST_SKIP() << "root reads every file, and /usr/bin/setpriv is missing to run as nobody";
    ASSERT_EQ(::chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    for (const auto& e : fs::recursive_directory_iterator(dir))
      ASSERT_EQ(::lchown(e.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0) << e.path();
    launcher = {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
    const Outcome probe = RunOrvuThrough(launcher, {"--version"}, dir);
    if (probe.exit_code != 0)
      GTEST_SKIP() << "root reads every file, and orvu cannot run as nobody here: " << probe.err;
  }
  fs::permissions(in + "/secret.ply", fs::perms::none);
  const Outcome o = RunOrvuThrough(launcher, {"run", in, "-d", dir + "/out", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("2 files, 1 ok, 1 failed, 20000 triangles"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("failed: " + in + "/secret.ply: cannot be read: Permission denied"),
            std::string::npos)
      << o.out;
  EXPECT_TRUE(Exists(dir + "/out/a.ply"));
  EXPECT_FALSE(Exists(dir + "/out/secret.ply"));
}

// -r follows a link to a folder, and takes each folder once, however many links lead to it.
TEST(Batch, RecursiveFollowsFolderLinksOnce) {
  const std::string dir = TempFolder("batch_folder_links");
  CopyBundled(dir + "/in/sub/b.ply");
  CopyBundled(dir + "/elsewhere/c.ply");
  fs::create_directory_symlink("../elsewhere", dir + "/in/linked");
  fs::create_directory_symlink("sub", dir + "/in/again");
  fs::create_directory_symlink("..", dir + "/in/sub/up");  // a loop
  const Outcome o = RunOrvu({"run", dir + "/in", "-r", "-d", dir + "/out", "--no-gui"}, dir);
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("2 files, 2 ok, 0 failed, 40000 triangles"), std::string::npos) << o.out;
  EXPECT_NE(Row(o.out, dir + "/in/sub/b.ply"), "") << o.out;
  EXPECT_NE(Row(o.out, dir + "/in/linked/c.ply"), "") << o.out;
  EXPECT_TRUE(Exists(dir + "/out/linked/c.ply"));
}

// A re-run with --skip-existing keeps each output newer than its input.
TEST(Batch, SkipExistingKeepsOutputsNewerThanTheirInputs) {
  const std::string dir = TempFolder("batch_skip");
  CopyBundled(dir + "/in/a.ply");
  CopyBundled(dir + "/in/b.ply");
  const std::vector<std::string> args = {"run",
                                         dir + "/in",
                                         "-d",
                                         dir + "/out",
                                         "--no-gui",
                                         "--json",
                                         dir + "/batch.json",
                                         "--skip-existing"};
  const Outcome first = RunOrvu(args, dir);
  EXPECT_NE(first.out.find("2 files, 2 ok, 0 failed"), std::string::npos) << first.out;
  const auto a_written = fs::last_write_time(dir + "/out/a.ply");
  // b.ply changes after its output was written.
  fs::last_write_time(dir + "/in/b.ply",
                      fs::last_write_time(dir + "/out/b.ply") + std::chrono::seconds(5));
  const Outcome again = RunOrvu(args, dir);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("2 files, 1 ok, 1 skipped, 0 failed, 20000 triangles"),
            std::string::npos)
      << again.out;
  EXPECT_NE(Row(again.out, dir + "/in/a.ply").find("skipped"), std::string::npos) << again.out;
  EXPECT_EQ(fs::last_write_time(dir + "/out/a.ply"), a_written);
  const std::string json = ReadFile(dir + "/batch.json");
  EXPECT_NE(json.find("\"status\": \"skipped\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"skipped\": 1"), std::string::npos) << json;
}

// N shards run as processes of their own together take every file once.
TEST(Batch, ShardsTakeEveryFileOnce) {
  const std::string dir = TempFolder("batch_shards");
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) {
    names.push_back("sub" + std::to_string(i % 3) + "/m" + std::to_string(i) + ".ply");
    fs::create_directories(fs::path(dir + "/in/" + names.back()).parent_path());
    WriteFile(dir + "/in/" + names.back(),
              "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
              "property float z\nelement face 1\nproperty list uchar int vertex_indices\n"
              "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
  }
  constexpr int kShards = 3;
  std::vector<Outcome> shards(kShards);
  std::vector<std::thread> runs;
  for (int k = 0; k < kShards; ++k) {
    runs.emplace_back([&, k] {
      shards[static_cast<std::size_t>(k)] =
          RunOrvu({"run", dir + "/in/sub0", dir + "/in/sub1", dir + "/in/sub2", "-d", dir + "/out",
                   "--shard", std::to_string(k + 1) + "/" + std::to_string(kShards), "--jobs", "2",
                   "--no-gui", "-q", "--json", "-"},
                  dir);
    });
  }
  for (std::thread& t : runs) t.join();
  std::vector<std::string> taken;
  for (const Outcome& o : shards) {
    EXPECT_EQ(o.exit_code, 0) << o.err;
    const nlohmann::json files = nlohmann::json::parse(o.out)["files"];
    for (const nlohmann::json& f : files) {
      EXPECT_EQ(f["status"], "ok") << f;
      taken.push_back(f["input"].get<std::string>().substr(dir.size() + 4));
    }
    EXPECT_LT(files.size(), names.size()) << "a shard takes a share, not all";
  }
  std::sort(taken.begin(), taken.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(taken, names);
  for (const std::string& name : names) {
    EXPECT_TRUE(Exists(dir + "/out/" + name.substr(name.find('/') + 1))) << name;
  }
  // The same share whatever the order of the inputs and whoever runs it.
  const Outcome again = RunOrvu({"run", dir + "/in/sub2", dir + "/in/sub1", dir + "/in/sub0", "-d",
                                 dir + "/again", "--shard", "2/3", "-q", "--no-gui"},
                                dir);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  for (const std::string& name : names) {
    const bool in_again = Exists(dir + "/again/" + name.substr(name.find('/') + 1));
    const bool in_shard2 =
        shards[1].out.find("\"" + dir + "/in/" + name + "\"") != std::string::npos;
    EXPECT_EQ(in_again, in_shard2) << name;
  }
}

// The bar drawn in a real terminal (tmux) of a given width: the gated module lets the first
// file through and holds the second until the test has seen the bar, so that the capture
// does not race.
struct TerminalCase {
  int columns;
  bool rate;  // wide enough for the triangles per second
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.columns << " columns"; }

class ProgressBar : public testing::TestWithParam<TerminalCase> {};

TEST_P(ProgressBar, FitsTheTerminalOnOneLine) {
  const TerminalCase& c = GetParam();
  const std::string dir = TempFolder("batch_bar_" + std::to_string(c.columns));
  CopyBundled(dir + "/in/a.ply");
  CopyBundled(dir + "/in/b.ply");
  fs::create_directories(dir + "/gate");
  // A socket path of its own, short enough for any build folder.
  const std::string socket =
      "/tmp/orvu_batch_bar_" + std::to_string(::getpid()) + "_" + std::to_string(c.columns);
  std::string env = "env -i HOME=" + dir + " XDG_CONFIG_HOME=" + dir +
                    " PATH=/usr/bin:/bin ORVU_TEST_GATE=" + dir +
                    "/gate LSAN_OPTIONS=suppressions=" ORVU_LSAN_SUPPRESSIONS;
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* v = std::getenv(keep)) env += std::string(" ") + keep + "='" + v + "'";
  }
  const std::string run = env + " " ORVU_BIN " run " + dir + "/in -d " + dir +
                          "/out --jobs 1 --module " FAULTY_DIR "/libfaulty_kGated.so > " + dir +
                          "/table.txt; echo $? > " + dir + "/status";
  const std::string tmux = "tmux -S " + socket + " -f /dev/null";
  ASSERT_EQ(std::system(
                (tmux + " new-session -d -x " + std::to_string(c.columns) + " -y 5 \"" + run + "\"")
                    .c_str()),
            0);
  std::string screen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  // Half the triangles done: "[###############...............] 1/2 files, 1.23 M triangles/s,
  // 0:01 left", the bar narrower and without the rate in a narrow terminal.
  const std::string middle = "] 1/2 files, ";
  std::string line;
  auto shown = [&] {
    std::istringstream lines(screen);
    std::vector<std::string> drawn;
    for (std::string l; std::getline(lines, l);) {
      if (l.find_first_not_of(' ') != std::string::npos) drawn.push_back(l);
    }
    if (drawn.size() != 1) return false;  // one line, no fragments of earlier ones
    line = drawn[0].substr(0, drawn[0].find_last_not_of(' ') + 1);
    const std::size_t at = line.find(middle);
    if (line.empty() || line[0] != '[' || at == std::string::npos) return false;
    const std::size_t filled = line.find('.'), bar = at - 1;
    return line.size() < static_cast<std::size_t>(c.columns) && filled == bar / 2 + 1 &&
           (line.find(" M triangles/s, ") != std::string::npos) == c.rate &&
           line.compare(line.size() - 5, 5, " left") == 0;
  };
  while (!shown() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string capture = dir + "/screen.txt";
    std::system((tmux + " capture-pane -p > " + capture + " 2>/dev/null").c_str());
    screen = ReadFile(capture);
  }
  WriteFile(dir + "/gate/open", "");
  while (!Exists(dir + "/status") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::system((tmux + " kill-server 2>/dev/null").c_str());
  fs::remove(socket);
  EXPECT_TRUE(shown()) << screen;
  EXPECT_EQ(ReadFile(dir + "/status"), "0\n");
  EXPECT_NE(ReadFile(dir + "/table.txt").find("2 files, 2 ok, 0 failed, 40000 triangles"),
            std::string::npos)
      << ReadFile(dir + "/table.txt");
}

INSTANTIATE_TEST_SUITE_P(Batch, ProgressBar,
                         testing::Values(TerminalCase{150, true}, TerminalCase{80, true},
                                         TerminalCase{40, false}),
                         [](const auto& info) { return std::to_string(info.param.columns); });

// orvu started in a process group of its own, as a shell starts a job, with standard output
// into out_fd and ORVU_TEST_GATE=gate. Returns its process id.
pid_t StartOrvu(const std::vector<std::string>& args, int out_fd, const std::string& gate) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, out_fd, 1);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  std::vector<std::string> argv_s{ORVU_BIN};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_s{"XDG_CONFIG_HOME=" + gate, "HOME=" + gate, "PATH=/usr/bin:/bin",
                                 "ORVU_TEST_GATE=" + gate,
                                 "LSAN_OPTIONS=suppressions=" ORVU_LSAN_SUPPRESSIONS};
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* v = std::getenv(keep)) env_s.push_back(std::string(keep) + "=" + v);
  }
  std::vector<char*> env;
  for (std::string& e : env_s) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  const int failed = ::posix_spawn(&pid, ORVU_BIN, &files, &attributes, argv.data(), env.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return failed == 0 ? pid : -1;
}

// Waits (at most two minutes, a guard against a hang only) until ready() holds.
bool WaitFor(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The signal that ends orvu, and whether it goes to the whole process group, as Ctrl-C in
// a terminal sends it, or to orvu alone, as kill does (or, for SIGPIPE, a closed pipe).
struct TSignalCase {
  const char* Name;
  int Signal;
  bool Group;
};

void PrintTo(const TSignalCase& c, std::ostream* os) { *os << c.Name; }

class Interrupted : public testing::TestWithParam<TSignalCase> {};

// A run that holds its output's temporary file: the mesh also goes to standard output, a
// pipe nobody reads, and orvu writes it before the files land.
TEST_P(Interrupted, ARunRemovesTheTemporaryItWasWriting) {
  const TSignalCase& c = GetParam();
  const std::string dir = TempFolder(std::string("interrupted_run_") + c.Name);
  fs::create_directories(dir + "/out");
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  const pid_t pid = StartOrvu(
      {"run", BUNDLED_MESH, "-o", dir + "/out/a.ply", "-o", "-", "--to", "ply", "-q", "--no-gui"},
      pipe_fds[1], dir);
  ::close(pipe_fds[1]);
  ASSERT_GT(pid, 0);
  const bool held = WaitFor([&] {
    const std::vector<std::string> names = Listing(dir + "/out");
    return names.size() == 1 && names[0].rfind("a.ply.", 0) == 0;
  });
  EXPECT_TRUE(held) << "the temporary beside the output";
  // A reader that goes away, as `| head` does, is the real cause of a SIGPIPE.
  if (c.Signal == SIGPIPE) {
    ::close(pipe_fds[0]);
  } else {
    ::kill(c.Group ? -pid : pid, c.Signal);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  if (c.Signal != SIGPIPE) ::close(pipe_fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal)
      << "ended by the signal: " << status;
  EXPECT_EQ(Listing(dir + "/out"), std::vector<std::string>{});
}

// Two files, one worker at a time: the gated module lets the first through and holds the
// second, whose worker orvu must end with itself.
TEST_P(Interrupted, ABatchEndsItsWorkersAndKeepsTheFilesWritten) {
  const TSignalCase& c = GetParam();
  const std::string dir = TempFolder(std::string("interrupted_batch_") + c.Name);
  CopyBundled(dir + "/in/a.ply");
  CopyBundled(dir + "/in/b.ply");
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = StartOrvu({"run", dir + "/in", "-d", dir + "/out", "--jobs", "1", "-q",
                               "--no-gui", "--module", FAULTY_DIR "/libfaulty_kGated.so"},
                              null_fd, dir);
  ::close(null_fd);
  ASSERT_GT(pid, 0);
  // The second worker: orvu's only child once the first file is in place.
  pid_t worker = -1;
  const std::string children =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  const bool gated = WaitFor([&] {
    if (!Exists(dir + "/out/a.ply")) return false;
    std::istringstream list(ReadFile(children));
    std::vector<pid_t> pids;
    for (pid_t p; list >> p;) pids.push_back(p);
    if (pids.size() != 1) return false;
    if (ReadFile("/proc/" + std::to_string(pids[0]) + "/cmdline").find("b.ply") ==
        std::string::npos)
      return false;
    worker = pids[0];
    return true;
  });
  EXPECT_TRUE(gated) << "the second file's worker at the gate";
  ::kill(c.Group ? -pid : pid, c.Signal);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal)
      << "ended by the signal: " << status;
  ASSERT_GT(worker, 0);
  const bool ended = ::kill(worker, 0) != 0 && errno == ESRCH;
  EXPECT_TRUE(ended) << "the worker is ended and reaped with orvu";
  if (!ended) WriteFile(dir + "/open", "");
  EXPECT_EQ(Listing(dir + "/out"), std::vector<std::string>{"a.ply"});
  const Outcome check = RunOrvu({"run", dir + "/out/a.ply", "--check", "-q", "--no-gui"}, dir);
  EXPECT_EQ(check.exit_code, 0) << "the file written stays whole: " << check.err;
}

class InterruptedReport : public testing::TestWithParam<TSignalCase> {};

// The table and --json of an interrupted batch: what finished, and what the signal stopped.
TEST_P(InterruptedReport, ABatchStillReportsWhatFinished) {
  const TSignalCase& c = GetParam();
  const std::string dir = TempFolder(std::string("interrupted_report_") + c.Name);
  CopyBundled(dir + "/in/a.ply");
  CopyBundled(dir + "/in/b.ply");
  CopyBundled(dir + "/in/c.ply");
  const std::string table = dir + "/table.txt";
  const int table_fd = ::open(table.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const pid_t pid =
      StartOrvu({"run", dir + "/in", "-d", dir + "/out", "--jobs", "1", "--json",
                 dir + "/batch.json", "--no-gui", "--module", FAULTY_DIR "/libfaulty_kGated.so"},
                table_fd, dir);
  ::close(table_fd);
  ASSERT_GT(pid, 0);
  const std::string children =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  // b.ply's worker at the gate: a.ply's is done and reported.
  EXPECT_TRUE(WaitFor([&] {
    std::istringstream list(ReadFile(children));
    pid_t worker = -1;
    return list >> worker &&
           ReadFile("/proc/" + std::to_string(worker) + "/cmdline").find("b.ply") !=
               std::string::npos;
  }));
  ::kill(c.Group ? -pid : pid, c.Signal);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal)
      << "ended by the signal: " << status;
  const std::string out = ReadFile(table);
  EXPECT_NE(out.find("3 files, 1 ok, 0 failed, 2 interrupted, 20000 triangles"), std::string::npos)
      << out;
  EXPECT_NE(Row(out, dir + "/in/c.ply").find("interrupted"), std::string::npos) << out;
  const nlohmann::json json = nlohmann::json::parse(ReadFile(dir + "/batch.json"));
  EXPECT_EQ(json["files"][0]["status"], "ok");
  EXPECT_EQ(json["files"][1]["status"], "interrupted");
  EXPECT_EQ(json["files"][2]["status"], "interrupted");
  EXPECT_EQ(json["interrupted"], 2);
  EXPECT_EQ(Listing(dir + "/out"), std::vector<std::string>{"a.ply"});
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         testing::Values(TSignalCase{"CtrlC", SIGINT, true},
                                         TSignalCase{"Term", SIGTERM, false},
                                         TSignalCase{"Hangup", SIGHUP, false},
                                         TSignalCase{"BrokenPipe", SIGPIPE, false}),
                         [](const auto& info) { return std::string(info.param.Name); });
// SIGPIPE leaves no reader for a table: the cases above hold it.
INSTANTIATE_TEST_SUITE_P(Signals, InterruptedReport,
                         testing::Values(TSignalCase{"CtrlC", SIGINT, true},
                                         TSignalCase{"Term", SIGTERM, false},
                                         TSignalCase{"Hangup", SIGHUP, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A batch killed outright (SIGKILL, no handler) takes its workers with it.
TEST(Batch, WorkersEndWhenTheBatchIsKilled) {
  const std::string dir = TempFolder("batch_killed");
  CopyBundled(dir + "/in/a.ply");
  CopyBundled(dir + "/in/b.ply");
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = StartOrvu({"run", dir + "/in", "-d", dir + "/out", "--jobs", "1", "-q",
                               "--no-gui", "--module", FAULTY_DIR "/libfaulty_kGated.so"},
                              null_fd, dir);
  ::close(null_fd);
  ASSERT_GT(pid, 0);
  const std::string children =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  pid_t worker = -1;
  EXPECT_TRUE(WaitFor([&] {
    std::istringstream list(ReadFile(children));
    if (!Exists(dir + "/out/a.ply") || !(list >> worker)) return false;
    return ReadFile("/proc/" + std::to_string(worker) + "/cmdline").find("b.ply") !=
           std::string::npos;
  }));
  ASSERT_GT(worker, 0);
  ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Ended: gone, or a zombie waiting for whoever adopted it.
  const std::string stat = "/proc/" + std::to_string(worker) + "/stat";
  const bool ended = WaitFor([&] {
    const std::string s = ReadFile(stat);
    return s.empty() || s.find(") Z ") != std::string::npos;
  });
  EXPECT_TRUE(ended) << "the worker outlived its batch";
  if (!ended) ::kill(worker, SIGKILL);
  EXPECT_EQ(Listing(dir + "/out"), std::vector<std::string>{"a.ply"});
}

}  // namespace
}  // namespace orvu_test
