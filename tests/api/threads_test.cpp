// Calls of the C library from 8 threads at once, each on a different mesh, while another
// thread keeps changing the allocator: every call gives what the same call gives alone.
// Built also with ThreadSanitizer (the tsan preset), which reports any data race.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/api/api_calls.h"

namespace lintavor::testing {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 3;

// The results of one mesh in every form, for one method.
struct TOutputs {
  TBuffer Restart, Joined;
  TStrips Strips;
  bool operator==(const TOutputs&) const = default;
};

TOutputs RunAll(const std::vector<unsigned int>& indices, std::size_t vertex_count, int method) {
  return {Restart(indices, vertex_count, method), Joined(indices, vertex_count, method),
          Strips(indices, vertex_count, method, 5)};
}

// The pair the swapping thread sets: the C library's heap behind a hook of the program's.
void* HookAllocate(std::size_t n) { return std::malloc(n); }
void HookDeallocate(void* block) { std::free(block); }

TEST(ApiThreads, EightThreadsOnDifferentMeshesGiveTheirSingleThreadedResults) {
  const std::vector<std::function<meshgen::TMeshData()>> makers = {
      [] { return meshgen::Grid(60, 40); },
      [] { return meshgen::Shuffled(meshgen::Grid(50, 50), 1); },
      [] { return meshgen::Torus(40, 30); },
      [] { return meshgen::Sphere(30, 40); },
      [] { return meshgen::GridWithHoles(60, 40); },
      [] { return meshgen::NonManifoldMix(30, 20); },
      [] { return meshgen::RandomSoup(4000, 600, 2); },
      [] { return meshgen::Shuffled(meshgen::Sphere(25, 30), 3); },
  };
  ASSERT_EQ(makers.size(), static_cast<std::size_t>(kThreads));
  std::vector<meshgen::TMeshData> meshes;
  std::vector<std::vector<unsigned int>> indices;
  std::vector<TOutputs> alone;
  for (int t = 0; t < kThreads; ++t) {
    meshes.push_back(makers[t]());
    indices.push_back(Indices(meshes[t]));
    alone.push_back(RunAll(indices[t], meshes[t].VertexCount, t % 5));
    ASSERT_EQ(alone[t].Restart.Result, LINTAVOR_OK);
  }

  std::atomic<bool> done{false};
  std::thread swapper([&] {
    for (bool hooked = true; !done.load(); hooked = !hooked) {
      if (hooked) {
        lintavor_set_allocator(HookAllocate, HookDeallocate);
      } else {
        lintavor_set_allocator(nullptr, nullptr);
      }
      std::this_thread::yield();
    }
  });
  std::vector<int> matches(kThreads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        matches[t] += RunAll(indices[t], meshes[t].VertexCount, t % 5) == alone[t];
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  done = true;
  swapper.join();
  lintavor_set_allocator(nullptr, nullptr);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(matches[t], kRounds) << "thread " << t;
}

// The threads of this process as the system lists them.
int TaskCount() {
  const std::filesystem::path tasks("/proc/self/task");
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(tasks),
                                        std::filesystem::directory_iterator()));
}

// The threads of this process once the count has held for 50 ms: threads joined by an
// earlier test may linger in the list for a moment, and an emulator (qemu-user) keeps
// threads of its own there.
int SettledTaskCount() {
  int count = TaskCount();
  for (int held = 0, wait = 0; held < 50 && wait < 2000; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int now = TaskCount();
    held = now == count ? held + 1 : 0;
    count = now;
  }
  return count;
}

// The most threads seen at any allocation of a call: the call's workers are started by its
// first phase and live until its last one that splits work, and the allocations fall
// between.
std::atomic<int> most_tasks{0};
void* TaskCountingAllocate(std::size_t n) {
  const int tasks = TaskCount();
  int most = most_tasks.load();
  while (tasks > most && !most_tasks.compare_exchange_weak(most, tasks)) {
  }
  return std::malloc(n);
}

// The threads that a joined call on the mesh started beside the base threads of the
// process. A thread joined by an earlier call may linger in the list for a moment after
// its join: the call waits for the list to come back to base first.
int WorkersOfACall(const std::vector<unsigned int>& indices, std::size_t vertex_count, int base) {
  for (int wait = 0; wait < 2000 && TaskCount() > base; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const int before = TaskCount();
  EXPECT_LE(before, base);
  most_tasks = before;
  lintavor_set_allocator(TaskCountingAllocate, HookDeallocate);
  const TBuffer joined = Joined(indices, vertex_count, LINTAVOR_LNLN);
  lintavor_set_allocator(nullptr, nullptr);
  EXPECT_EQ(joined.Result, LINTAVOR_OK);
  return most_tasks - before;
}

TEST(ApiThreadCount, EachCallUsesTheCountSetAndNotTheEnvironment) {
  // Enough triangles for a call to share its phases out, and for every phase that splits
  // its work to take several parts.
  const int base = SettledTaskCount();
  const meshgen::TMeshData grid = meshgen::Grid(400, 400);
  const std::vector<unsigned int> indices = Indices(grid);
  const TBuffer alone = Joined(indices, grid.VertexCount, LINTAVOR_LNLN);
  const unsigned hardware = std::thread::hardware_concurrency();
  const int machine = hardware == 0 ? 1 : static_cast<int>(std::min(hardware, 8u));
  const char* old = std::getenv("LINTAVOR_THREADS");
  const std::string saved = old == nullptr ? "" : old;

  lintavor_set_threads(1);
  EXPECT_EQ(WorkersOfACall(indices, grid.VertexCount, base), 0);
  lintavor_set_threads(3);
  const int three = WorkersOfACall(indices, grid.VertexCount, base);
  EXPECT_GE(three, 1);
  EXPECT_LE(three, 2);
  // The module's variable is not the library's: the default stays the machine's.
  setenv("LINTAVOR_THREADS", "1", 1);
  lintavor_set_threads(0);
  const int by_default = WorkersOfACall(indices, grid.VertexCount, base);
  EXPECT_LE(by_default, machine - 1);
  EXPECT_GE(by_default, machine > 1 ? 1 : 0);
  setenv("LINTAVOR_THREADS", "6", 1);
  lintavor_set_threads(1);
  EXPECT_EQ(WorkersOfACall(indices, grid.VertexCount, base), 0);
  EXPECT_EQ(Joined(indices, grid.VertexCount, LINTAVOR_LNLN), alone);

  // A call on fewer triangles runs on its own thread whatever the count.
  const meshgen::TMeshData small = meshgen::Grid(256, 256);
  lintavor_set_threads(8);
  EXPECT_EQ(WorkersOfACall(Indices(small), small.VertexCount, base), 0);

  if (old == nullptr) {
    unsetenv("LINTAVOR_THREADS");
  } else {
    setenv("LINTAVOR_THREADS", saved.c_str(), 1);
  }
  lintavor_set_threads(0);
}

}  // namespace
}  // namespace lintavor::testing
