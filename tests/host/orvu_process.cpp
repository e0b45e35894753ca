/*
 * Starts the orvu binary as a child process, waits for it to end and hands back its exit code with
 * all it wrote to both streams. The two runners differ only in what they pass to Spawn, which
 * builds the arguments and a fresh environment, sends the streams to two files of its own and
 * reads them once the child has ended. Files rather than pipes let a run write any amount without
 * blocking on a reader. The folder and file helpers serve the tests directly.
 */
#include "orvu_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvu_test {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// ctest runs the cases of one suite side by side, each in a process of its own, so the
// folder is the test's own: a name shared by the cases of a parameterised test would be
// wiped by one case while another writes in it.
std::string TempFolder(const std::string& name) {
  std::string test;
  if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info()) {
    test = std::string(".") + info->test_suite_name() + "." + info->name();
    // Names of parameterised tests hold slashes, which would nest folders: ".All/Methods.X/0"
    // becomes "_All_Methods_X_0".
    for (char& c : test) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  const std::string path = std::string(ORVU_TEST_TMP) + "/" + name + test;
  // A second call with the same name in one test empties the folder again.
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

namespace {

// orvu with args, started through launcher when it is not empty.
Outcome Spawn(const std::vector<std::string>& launcher, const std::vector<std::string>& args,
              const std::string& config, const std::string& stdin_path,
              const std::string& display) {
  // The process id keeps test processes apart, this counter the runs within one process.
  static int serial = 0;
  const std::string base = std::string(ORVU_TEST_TMP) + "/run" + std::to_string(::getpid()) + "_" +
                           std::to_string(serial++);
  const std::string out_path = base + ".out", err_path = base + ".err";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, stdin_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv_s = launcher;
  argv_s.push_back(ORVU_BIN);
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_s, so it must not change before the spawn.
  for (std::string& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Nothing is inherited but the sanitizer options below, so the user's own settings and display
  // cannot sway a test.
  std::vector<std::string> env_s{"XDG_CONFIG_HOME=" + config, "HOME=" + config,
                                 "PATH=/usr/bin:/bin"};
  if (!display.empty()) env_s.push_back("DISPLAY=" + display);
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* v = std::getenv(keep)) env_s.push_back(std::string(keep) + "=" + v);
  }
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // Options already set stay in front, joined by a colon: "a=1" gives
  // "LSAN_OPTIONS=a=1:suppressions=...".
  env_s.push_back(std::string("LSAN_OPTIONS=") + (lsan != nullptr ? std::string(lsan) + ":" : "") +
                  "suppressions=" ORVU_LSAN_SUPPRESSIONS);
  std::vector<char*> env;
  for (std::string& e : env_s) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid;
  // posix_spawn does not search PATH, so argv[0] has to be a path.
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), env.data()) != 0) {
    throw std::runtime_error(std::string("cannot start ") + argv[0]);
  }
  posix_spawn_file_actions_destroy(&files);
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome o;
  // A crash stays distinct from an ordinary failure: signal 11 gives 139, so a test that expects 1
  // does not pass on it.
  o.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = ReadFile(out_path);
  o.err = ReadFile(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return o;
}

}  // namespace

Outcome RunOrvu(const std::vector<std::string>& args, const std::string& config,
                const std::string& stdin_path, const std::string& display) {
  return Spawn({}, args, config, stdin_path, display);
}

Outcome RunOrvuThrough(const std::vector<std::string>& launcher,
                       const std::vector<std::string>& args, const std::string& config) {
  return Spawn(launcher, args, config, "/dev/null", "");
}

}  // namespace orvu_test
