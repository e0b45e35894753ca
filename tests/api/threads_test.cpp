// Calls of the C library from 8 threads at once, each on a different mesh, while another
// thread keeps changing the allocator: every call gives what the same call gives alone.
// Built also with ThreadSanitizer (the tsan preset), which reports any data race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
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

}  // namespace
}  // namespace lintavor::testing
