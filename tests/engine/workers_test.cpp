// The phases that run on worker threads give the same tables and strips on any number of
// threads, and the thread budget follows LINTAVOR_THREADS.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Lintavor_main.h"
#include "engine/engine_core.h"
#include "engine/workers.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/golden_corpus.h"
#include "tests/support/meshgen.h"

namespace lintavor {
namespace {

using meshgen::TMeshData;

// A grid whose vertex indices are spread far apart, so that the incidence lists are keyed
// through the table of the vertices named.
TMeshData Spread(TMeshData mesh, std::int32_t factor) {
  for (TTriangle& t : mesh.Triangles) {
    for (int k = 0; k < 3; ++k) t[k] *= factor;
  }
  mesh.VertexCount *= factor;
  mesh.Positions.resize(static_cast<std::size_t>(mesh.VertexCount));
  return mesh;
}

// Everything the set-up leaves for the builder, and the strips that LNLN builds from it (the
// building itself runs on one thread, so the tables decide the strips of every method).
struct TRunTables {
  std::vector<std::int32_t> Adjacency;  // neighbours and FreeCount of every triangle
  std::vector<std::int32_t> Links;
  std::vector<std::vector<std::int32_t>> Buckets;
  std::uint64_t Strips = 0;
};

TRunTables RunWith(const TMeshData& data, int threads) {
  TRunTables tables;
  testing::TMeshPtr mesh = testing::MakeMesh(data);
  TEngineCore engine;
  engine.Threads = threads;
  engine.UseMesh(mesh.get());
  engine.BuildAdjacency();
  const std::int32_t n = mesh->TriangleCount;
  // Read first: Links takes over Adjacency's array.
  for (std::int32_t t = 0; t < n; ++t) {
    const TNeighbor& adjacent = engine.Adjacency.Table()[t];
    tables.Adjacency.insert(tables.Adjacency.end(), {adjacent.Neighbors[0], adjacent.Neighbors[1],
                                                     adjacent.Neighbors[2], adjacent.FreeCount});
  }
  engine.InitLinks();
  engine.FillBuckets();
  for (std::int32_t t = 0; t <= n; ++t) {
    const TNeighbor& link = engine.Build.Links[t];
    tables.Links.insert(tables.Links.end(),
                        {link.Neighbors[0], link.Neighbors[1], link.Neighbors[2], link.FreeCount});
  }
  for (std::int32_t b = 0; b < kBucketCount; ++b) {
    tables.Buckets.push_back(testing::BucketContents(engine.Buckets, b));
  }
  testing::TMeshPtr run = testing::MakeMesh(data);
  TEngine strips;
  strips.Threads = threads;
  strips.SeedRandom(1);
  strips.MakeStrips(run.get(), kLNLN);
  tables.Strips = golden::HashStrips(*run);
  return tables;
}

struct TMeshCase {
  const char* Name;
  std::function<TMeshData()> Make;
};

class WorkersTest : public ::testing::TestWithParam<TMeshCase> {};

// Big enough that every parallel phase is split into several parts.
const TMeshCase kMeshes[] = {
    {"Grid", [] { return meshgen::Grid(300, 200); }},
    {"ShuffledGrid", [] { return meshgen::Shuffled(meshgen::Grid(300, 200), 11); }},
    {"ShuffledNonManifold",
     [] { return meshgen::Shuffled(meshgen::NonManifoldMix(300, 200), 12); }},
    {"Soup", [] { return meshgen::RandomSoup(150000, 9000, 13); }},
    {"SpreadVertices", [] { return Spread(meshgen::Grid(300, 200), 8); }},
};

TEST_P(WorkersTest, TablesAndStripsAreTheSameOnAnyNumberOfThreads) {
  const TMeshData data = GetParam().Make();
  ASSERT_GE(data.Triangles.size(), 100000u);
  const TRunTables one = RunWith(data, 1);
  for (int threads : {2, 3, 8, 16}) {
    const TRunTables many = RunWith(data, threads);
    EXPECT_EQ(many.Adjacency, one.Adjacency) << threads << " threads";
    EXPECT_EQ(many.Links, one.Links) << threads << " threads";
    EXPECT_EQ(many.Buckets, one.Buckets) << threads << " threads";
    EXPECT_EQ(many.Strips, one.Strips) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, WorkersTest, ::testing::ValuesIn(kMeshes),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(WorkersTest, RefusalOfAnIndexOutsideTheMeshDoesNotDependOnTheThreads) {
  for (std::int32_t bad : {0, 70000, 119999}) {
    TMeshData data = meshgen::Grid(300, 200);
    data.Triangles[static_cast<std::size_t>(bad)][1] = data.VertexCount;
    for (int threads : {1, 3, 8}) {
      testing::TMeshPtr mesh = testing::MakeMesh(data);
      TEngine engine;
      engine.Threads = threads;
      EXPECT_THROW(engine.MakeStrips(mesh.get(), kLNLN), std::range_error)
          << "triangle " << bad << ", " << threads << " threads";
      EXPECT_EQ(mesh->StripCount, 0);
    }
  }
}

// One set of workers runs job after job, of more parts and of fewer, as the phases of a
// run do; each part runs once.
TEST(WorkersTest, RunRunsEveryPartOnceOnAnyNumberOfThreads) {
  for (int threads : {1, 2, 3, 8, 16}) {
    TWorkers workers(threads);
    for (int parts : {1, 2, 5, 16, 3, 16, 0, 7}) {
      std::atomic<int> runs[kMaxParts] = {};
      workers.Run(parts, [&](int p) { runs[p].fetch_add(1); });
      for (int p = 0; p < kMaxParts; ++p) {
        EXPECT_EQ(runs[p].load(), p < parts ? 1 : 0)
            << "part " << p << " of " << parts << " on " << threads << " threads";
      }
    }
  }
}

TEST(WorkersTest, CopyInPartsCopiesEveryByte) {
  for (std::size_t bytes :
       {std::size_t{0}, std::size_t{1}, std::size_t{3} << 20, (std::size_t{5} << 20) + 7}) {
    std::vector<unsigned char> source(bytes);
    for (std::size_t i = 0; i < bytes; ++i) source[i] = static_cast<unsigned char>(i * 7 + i / 251);
    for (int threads : {1, 2, 8}) {
      std::vector<unsigned char> target(bytes, 0);
      TWorkers workers(threads);
      CopyInParts(target.data(), source.data(), bytes, workers);
      EXPECT_EQ(target, source) << bytes << " bytes, " << threads << " threads";
    }
  }
}

TEST(WorkersTest, SlicesCoverTheRangeInOrder) {
  for (std::int64_t n : {0, 1, 7, 100, 1000003}) {
    for (int parts : {1, 2, 3, 8, 16}) {
      std::int64_t next = 0;
      for (int p = 0; p < parts; ++p) {
        const TSlice s = Slice(n, p, parts);
        EXPECT_EQ(s.First, next);
        EXPECT_LE(s.Last - s.First, n / parts + 1);
        next = s.Last;
      }
      EXPECT_EQ(next, n);
    }
  }
  EXPECT_EQ(PartsFor(8, 100, 1000), 1);
  EXPECT_EQ(PartsFor(8, 3500, 1000), 3);
  EXPECT_EQ(PartsFor(8, 1000000, 1000), 8);
  EXPECT_EQ(PartsFor(1, 1000000, 1000), 1);
  EXPECT_EQ(PartsFor(100, 1000000, 1000), kMaxParts);
}

// Sets LINTAVOR_THREADS to value, or removes it for null (Windows removes it for "" too).
void SetThreadsVariable(const char* value) {
#ifdef _WIN32
  _putenv_s("LINTAVOR_THREADS", value == nullptr ? "" : value);
#else
  if (value == nullptr) {
    unsetenv("LINTAVOR_THREADS");
  } else {
    setenv("LINTAVOR_THREADS", value, 1);
  }
#endif
}

// Sets LINTAVOR_THREADS for one test and puts back what was there.
class ThreadBudgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("LINTAVOR_THREADS");
    had_ = old != nullptr;
    if (had_) old_ = old;
  }
  void TearDown() override { SetThreadsVariable(had_ ? old_.c_str() : nullptr); }

 private:
  bool had_ = false;
  std::string old_;
};

TEST_F(ThreadBudgetTest, FollowsTheEnvironmentOrTheMachine) {
  const unsigned hardware = std::thread::hardware_concurrency();
  const int machine = hardware == 0 ? 1 : static_cast<int>(std::min(hardware, 8u));
  SetThreadsVariable(nullptr);
  EXPECT_EQ(ThreadBudget(), machine);
  const struct {
    const char* Text;
    int Expected;
  } cases[] = {
      {"1", 1},       {"3", 3},        {"8", 8},      {"12", 12},        {"1000", kMaxParts},
      {"0", machine}, {"-2", machine}, {"", machine}, {"four", machine}, {"4x", machine}};
  for (const auto& c : cases) {
    SetThreadsVariable(c.Text);
    EXPECT_EQ(ThreadBudget(), c.Expected) << '"' << c.Text << '"';
  }
  SetThreadsVariable("2");
  TEngineCore engine;
  EXPECT_EQ(engine.Workers(), 2);
  engine.Threads = 5;
  EXPECT_EQ(engine.Workers(), 5);
}

}  // namespace
}  // namespace lintavor
