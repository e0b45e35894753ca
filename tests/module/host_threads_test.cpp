// The threads of a run of the loaded library: one set of workers serves the data exchange
// copy and the engine's phases, so a run starts at most the thread budget less one (the
// host's thread) however many phases split their work, and all of them are gone when the
// export returns. This program counts the threads the process creates by defining
// pthread_create itself, which every thread start in the process reaches first (the
// library's included); the count then goes on to the C library's.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "tests/module/host_records.h"
#include "tests/module/loaded_module.h"
#include "tests/support/meshgen.h"

namespace {

std::atomic<int> threads_created{0};

using TPthreadCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
  static const auto next = reinterpret_cast<TPthreadCreate>(dlsym(RTLD_NEXT, "pthread_create"));
  threads_created.fetch_add(1);
  return next(thread, attr, start, arg);
}

namespace lintavor::testing {
namespace {

// The threads of this process now.
int LiveThreads() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int n = 0;
  while (const dirent* entry = readdir(tasks)) n += entry->d_name[0] != '.';
  closedir(tasks);
  return n;
}

class HostThreads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("DISPLAY", "", 1); }
  void SetUp() override {
    const char* old = std::getenv("LINTAVOR_THREADS");
    had_ = old != nullptr;
    if (had_) old_ = old;
  }
  void TearDown() override {
    if (had_) {
      setenv("LINTAVOR_THREADS", old_.c_str(), 1);
    } else {
      unsetenv("LINTAVOR_THREADS");
    }
  }

  // Threads created by one run with force on input, and whether the run succeeded.
  static int ThreadsOfRun(THostInput& input) {
    const int before = threads_created.load();
    TDataList* output = Module().Main(nullptr, input.List, nullptr);
    const int created = threads_created.load() - before;
    EXPECT_NE(output, nullptr);
    TLoadedModule::ReleaseOutput(output);
    EXPECT_EQ(Module().FreeData(nullptr), 0);
    return created;
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Large enough that the copy of Vertices and of Triangles and every parallel phase of the
// engine split their work into more parts than there are threads.
THostInput LargeInput() { return MakeInput(meshgen::MakeTriStrips(meshgen::Grid(500, 400))); }

TEST_F(HostThreads, ARunStartsOneSetOfWorkersForTheCopyAndTheEngine) {
  THostInput input = LargeInput();
  ASSERT_GT(input.Mesh->TriangleCount, 8 * 32768);
  // A first run, after which the process's threads are counted: a sanitizer's runtime starts
  // a thread of its own once the process has a second one.
  setenv("LINTAVOR_THREADS", "2", 1);
  ThreadsOfRun(input);
  const int live = LiveThreads();
  for (const int budget : {2, 4, 8}) {
    setenv("LINTAVOR_THREADS", std::to_string(budget).c_str(), 1);
    for (int run = 0; run < 2; ++run) {
      // The first worker starts the others while the run goes on; on a busy machine the run
      // may be through before it has started them all.
      const int created = ThreadsOfRun(input);
      EXPECT_GE(created, 1) << budget << " threads, run " << run;
      EXPECT_LE(created, budget - 1) << budget << " threads, run " << run;
      EXPECT_EQ(LiveThreads(), live) << "threads left after the run";
    }
  }
  ReleaseInput(input);
}

TEST_F(HostThreads, ARunOnOneThreadOrOnASmallMeshStartsNone) {
  THostInput large = LargeInput();
  setenv("LINTAVOR_THREADS", "1", 1);
  EXPECT_EQ(ThreadsOfRun(large), 0);
  ReleaseInput(large);
  THostInput small = MakeInput(meshgen::MakeTriStrips(meshgen::Grid(20, 20)));
  setenv("LINTAVOR_THREADS", "8", 1);
  EXPECT_EQ(ThreadsOfRun(small), 0);
  ReleaseInput(small);
}

}  // namespace
}  // namespace lintavor::testing
