// The strips grown for a vertex cache, through the C library's exports: every triangle drawn
// once with its winding in both forms, the same buffer from every call and thread, fewer transforms
// than the module's strips on a grid, and the refusals of bad input.
#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/api/api_calls.h"

namespace lintavor::testing {
namespace {

using TList = std::vector<unsigned int>;

// The export takes no capacity argument, so the buffer is sized to lintavor_stripify_bound before
// the call and cut to the written count after it. On any failure the indices are emptied, which
// keeps unwritten slots out of comparisons between two buffers.
TBuffer CacheRestart(const TList& indices, std::size_t vertex_count, unsigned cache,
                     unsigned int restart = ~0u) {
  TBuffer out;
  out.Indices.resize(lintavor_stripify_bound(indices.size()));
  std::size_t written = 0;
  out.Result = lintavor_stripify_cache(out.Indices.data(), &written, indices.data(), indices.size(),
                                       vertex_count, cache, restart);
  out.Indices.resize(out.Result == LINTAVOR_OK ? written : 0);
  return out;
}

// Works as CacheRestart does, but the output is one strip with no restart index. Strips that share
// no edge can then be linked only through triangles with repeated corners, which Drawn must leave
// out for the comparisons with Sorted to hold.
TBuffer CacheJoined(const TList& indices, std::size_t vertex_count, unsigned cache) {
  TBuffer out;
  out.Indices.resize(lintavor_stripify_bound(indices.size()));
  std::size_t written = 0;
  out.Result = lintavor_stripify_cache_joined(out.Indices.data(), &written, indices.data(),
                                              indices.size(), vertex_count, cache);
  out.Indices.resize(out.Result == LINTAVOR_OK ? written : 0);
  return out;
}

// The triangles a buffer draws, in drawing order, each read with its winding.
TList Drawn(const TList& strips, unsigned int restart) {
  TList list(lintavor_unstripify_bound(strips.size()));
  // The argument is evaluated before resize runs, so the call writes into the list at its full
  // bound size, and only then is the list cut to the count returned.
  list.resize(lintavor_unstripify(list.data(), strips.data(), strips.size(), restart));
  return list;
}

// Each triangle rotated to start at its smallest corner, which keeps its winding.
std::vector<std::array<unsigned int, 3>> Rotated(const TList& list) {
  std::vector<std::array<unsigned int, 3>> out;
  // Writing the test as t + 2 < size, not t < size - 2, keeps an empty list from wrapping the
  // unsigned size around.
  for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
    std::array<unsigned int, 3> c = {list[t], list[t + 1], list[t + 2]};
    // Rotation is cyclic, so equal triangles meet in one form while flipped ones stay apart: (5,
    // 2, 9) becomes (2, 9, 5), but its reverse (5, 9, 2) becomes (2, 5, 9). Sorting the three
    // corners instead would hide a flipped winding.
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    out.push_back(c);
  }
  return out;
}

// The input's triangles without a repeated corner, in a fixed order.
std::vector<std::array<unsigned int, 3>> Sorted(const TList& list) {
  TList kept;
  for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
    // Triangles with a repeated corner cover no area and are not expected in the output. A whole
    // triangle listed twice is kept twice, so comparing sorted lists also catches one that is
    // dropped or drawn too often.
    if (list[t] == list[t + 1] || list[t + 1] == list[t + 2] || list[t] == list[t + 2]) continue;
    kept.insert(kept.end(), {list[t], list[t + 1], list[t + 2]});
  }
  auto rotated = Rotated(kept);
  std::sort(rotated.begin(), rotated.end());
  return rotated;
}

// Vertices loaded per triangle by a FIFO cache of size entries, as meshoptimizer counts.
double Acmr(const TList& list, std::size_t vertex_count, unsigned size) {
  std::vector<unsigned> stamp(vertex_count, 0);
  // Time starts at size + 1 so that a stamp of 0 already counts as too old and every first use is
  // a load. With size 3, time is 4: loading 0, 1, 2 stamps them 4, 5, 6 and leaves time at 7.
  // Vertex 0 is then a hit, as 7 - 4 is 3, but after one more load 8 - 4 is 4 and it must be
  // loaded again.
  unsigned time = size + 1, loads = 0;
  for (unsigned int v : list) {
    // Time moves only on a load, and a hit does not renew the stamp. That makes the cache first-in
    // first-out rather than least recently used.
    if (time - stamp[v] > size) {
      stamp[v] = time++;
      ++loads;
    }
  }
  // The list must hold at least one triangle, as otherwise this divides zero by zero.
  return static_cast<double>(loads) / static_cast<double>(list.size() / 3);
}

// A mesh from an OFF file of triangles; empty when the file is not there.
meshgen::TMeshData ReadOff(const char* path) {
  meshgen::TMeshData mesh;
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return mesh;
  char magic[8] = {};
  int vertices = 0, faces = 0, edges = 0;
  // The width of 7 leaves room for the terminating zero in the 8-byte buffer. The edge count is
  // read only to move past it.
  if (std::fscanf(f, "%7s %d %d %d", magic, &vertices, &faces, &edges) == 4) {
    for (int v = 0; v < vertices; ++v) {
      double x, y, z;
      if (std::fscanf(f, "%lf %lf %lf", &x, &y, &z) != 3) break;
      mesh.Positions.push_back({x, y, z});
    }
    for (int t = 0; t < faces; ++t) {
      int n = 0;
      TTriangle c{};
      // Each face row starts with its corner count, which must be 3. A row that is short or has
      // another count ends the reading, and the triangles read so far are kept.
      if (std::fscanf(f, "%d %d %d %d", &n, &c[0], &c[1], &c[2]) != 4 || n != 3) break;
      mesh.Triangles.push_back(c);
    }
  }
  std::fclose(f);
  // The count comes from the rows actually read, not from the header.
  mesh.VertexCount = static_cast<std::int32_t>(mesh.Positions.size());
  return mesh;
}

// Make is a function so that a mesh is built inside the test that uses it, not while the table is
// initialised.
struct TMeshCase {
  const char* Name;
  std::function<meshgen::TMeshData()> Make;
};

// Tests pick entries by position, and the number of entries, 8, is repeated in the Range below and
// in the loops over m. Adding or removing an entry means changing those too.
const TMeshCase kMeshes[] = {
    {"grid", [] { return meshgen::Grid(40, 30); }},
    {"shuffled_grid", [] { return meshgen::Shuffled(meshgen::Grid(30, 30), 4); }},
    {"torus", [] { return meshgen::Torus(24, 16); }},
    {"sphere", [] { return meshgen::Sphere(20, 24); }},
    {"grid_with_holes", [] { return meshgen::GridWithHoles(30, 20); }},
    {"non_manifold_mix", [] { return meshgen::NonManifoldMix(12, 9); }},
    {"random_soup", [] { return meshgen::RandomSoup(3000, 400, 5); }},
    {"wuson_off", [] { return ReadOff("/usr/share/assimp/models/OFF/Wuson.off"); }},
};

// The parameters are a position in kMeshes and a cache size.
class CacheStrips : public ::testing::TestWithParam<std::tuple<int, unsigned>> {};

TEST_P(CacheStrips, BothFormsDrawEveryTriangleOnceWithItsWinding) {
  const TMeshCase& mesh_case = kMeshes[std::get<0>(GetParam())];
  const unsigned cache = std::get<1>(GetParam());
  const meshgen::TMeshData mesh = mesh_case.Make();
  // An empty mesh would let the comparisons below pass with nothing drawn, so a model file that
  // could not be read fails here.
  ASSERT_FALSE(mesh.Triangles.empty()) << mesh_case.Name;
  const TList indices = Indices(mesh);
  const auto vertices = static_cast<std::size_t>(mesh.VertexCount);

  const TBuffer restart = CacheRestart(indices, vertices, cache);
  const TBuffer joined = CacheJoined(indices, vertices, cache);
  ASSERT_EQ(restart.Result, LINTAVOR_OK);
  ASSERT_EQ(joined.Result, LINTAVOR_OK);
  EXPECT_LE(restart.Indices.size(), lintavor_stripify_bound(indices.size()));
  EXPECT_LE(joined.Indices.size(), lintavor_stripify_bound(indices.size()));

  auto from_restart = Rotated(Drawn(restart.Indices, ~0u));
  // A joined buffer holds no restart index: an index past the vertices stands for none.
  auto from_joined = Rotated(Drawn(joined.Indices, static_cast<unsigned int>(vertices)));
  // Strips draw triangles in an order of their own, so both sides are sorted and compared as
  // collections, repeats included.
  std::sort(from_restart.begin(), from_restart.end());
  std::sort(from_joined.begin(), from_joined.end());
  EXPECT_EQ(from_restart, Sorted(indices)) << mesh_case.Name;
  EXPECT_EQ(from_joined, Sorted(indices)) << mesh_case.Name;

  // Every strip holds a triangle; the joined form holds no index past the vertices.
  std::size_t length = 0;
  for (unsigned int i : restart.Indices) {
    if (i == ~0u) {
      // A restart closes the strip before it: 0 1 2 R arrives here with length 3 and passes, while
      // a leading or doubled restart arrives with length 0 and fails.
      EXPECT_GE(length, 3u);
      length = 0;
    } else {
      ++length;
    }
  }
  EXPECT_TRUE(std::all_of(joined.Indices.begin(), joined.Indices.end(),
                          [&](unsigned int i) { return i < vertices; }));
}

// This makes 8 times 4, or 32, tests. Sizes 3 and 256 are the two ends of the accepted range.
INSTANTIATE_TEST_SUITE_P(MeshesAndCacheSizes, CacheStrips,
                         ::testing::Combine(::testing::Range(0, 8),
                                            ::testing::Values(3u, 16u, 32u, 256u)),
                         [](const auto& info) {
                           // GoogleTest wants unique names made of letters, digits and
                           // underscores, so mesh names must keep to those characters.
                           return std::string(kMeshes[std::get<0>(info.param)].Name) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// Buffers made one at a time on the main thread serve as the reference for both a repeated call
// and the threaded calls. The threads only read the shared meshes and counts.
TEST(CacheStripsOutput, IsTheSameOnEveryCallAndFromEightThreadsAtOnce) {
  std::vector<TList> meshes;
  std::vector<std::size_t> counts;
  std::vector<TBuffer> alone;
  for (int m = 0; m < 8; ++m) {
    const meshgen::TMeshData mesh = kMeshes[m].Make();
    meshes.push_back(Indices(mesh));
    counts.push_back(static_cast<std::size_t>(mesh.VertexCount));
    alone.push_back(CacheRestart(meshes.back(), counts.back(), 16));
    EXPECT_EQ(CacheRestart(meshes.back(), counts.back(), 16), alone.back());
  }
  // All slots exist before any thread starts, and each thread assigns only its own, so the vector
  // never moves and needs no lock.
  std::vector<TBuffer> threaded(8);
  std::vector<std::thread> threads;
  for (int m = 0; m < 8; ++m) {
    // The loop variable m is captured by value because it changes while the threads run. Three
    // rounds give the calls more chance to overlap.
    threads.emplace_back([&, m] {
      for (int round = 0; round < 3; ++round) threaded[m] = CacheRestart(meshes[m], counts[m], 16);
    });
  }
  // Every thread must be joined before the results are read, and before the vectors they refer to
  // go out of scope.
  for (std::thread& t : threads) t.join();
  for (int m = 0; m < 8; ++m) EXPECT_EQ(threaded[m], alone[m]) << kMeshes[m].Name;
}

TEST(CacheStripsOutput, IsTheSameWhateverTheThreadCountSet) {
  const meshgen::TMeshData mesh = meshgen::Shuffled(meshgen::Sphere(40, 50), 2);
  const TList indices = Indices(mesh);
  const auto vertices = static_cast<std::size_t>(mesh.VertexCount);
  // The reference buffers are made with the setting at 1, and those made under each later setting
  // must match them exactly.
  lintavor_set_threads(1);
  const TBuffer restart = CacheRestart(indices, vertices, 32);
  const TBuffer joined = CacheJoined(indices, vertices, 32);
  for (int threads : {2, 8, 0}) {
    lintavor_set_threads(threads);
    EXPECT_EQ(CacheRestart(indices, vertices, 32), restart) << threads;
    EXPECT_EQ(CacheJoined(indices, vertices, 32), joined) << threads;
  }
}

TEST(CacheStripsOutput, LoadFewerVerticesOnAGridThanTheModulesStrips) {
  const meshgen::TMeshData mesh = meshgen::Grid(120, 120);
  const TList indices = Indices(mesh);
  const auto vertices = static_cast<std::size_t>(mesh.VertexCount);
  // These strips are built without being told a cache size, so one buffer serves for both sizes in
  // the loop.
  const TBuffer lnln = Restart(indices, vertices, LINTAVOR_LNLN);
  for (unsigned cache : {16u, 32u}) {
    const TBuffer grown = CacheRestart(indices, vertices, cache);
    // Both lists are measured with the same simulated cache, and the grown strips must load over a
    // quarter fewer vertices per triangle to pass.
    const double ours = Acmr(Drawn(grown.Indices, ~0u), vertices, cache);
    const double module = Acmr(Drawn(lnln.Indices, ~0u), vertices, cache);
    // A grid's strips one row long reload every vertex; bands narrower than the cache keep
    // most of the row before.
    EXPECT_LT(ours, 0.75 * module) << cache;
    // This keeps the saving from being bought with very short strips. A strip of n triangles needs
    // at least n + 2 indices plus a restart, so strips of 5 would cost 8 / 5, or 1.6 per triangle.
    // Strips must therefore average more than about five triangles.
    EXPECT_LT(static_cast<double>(grown.Indices.size()), 1.6 * (indices.size() / 3.0)) << cache;
  }
}

// Strips that start where their corners are cached and have few triangles left: on a
// sphere whose triangles come in a random order, as many real meshes do, they take fewer
// indices than meshoptimizer's strips of its cache-optimised list and transform fewer
// vertices too, counted by meshoptimizer's own analyser.
TEST(CacheStripsOutput, BeatMeshoptimizersOptimisedStripsOnBothCounts) {
  const meshgen::TMeshData mesh = meshgen::Shuffled(meshgen::Sphere(60, 80), 5);
  const TList indices = Indices(mesh);
  const auto vertices = static_cast<std::size_t>(mesh.VertexCount);
  TList ordered(indices.size());
  meshopt_optimizeVertexCache(ordered.data(), indices.data(), indices.size(), vertices);
  TList theirs(meshopt_stripifyBound(indices.size()));
  // A restart index of 0 makes meshoptimizer link its strips with degenerate triangles instead of
  // restarts, so its size is compared with our joined form like for like. The unstripify call must
  // be given the same 0.
  theirs.resize(meshopt_stripify(theirs.data(), ordered.data(), ordered.size(), vertices, 0));
  TList their_list(meshopt_unstripifyBound(theirs.size()));
  their_list.resize(meshopt_unstripify(their_list.data(), theirs.data(), theirs.size(), 0));
  const TBuffer ours = CacheJoined(indices, vertices, 16);
  ASSERT_EQ(ours.Result, LINTAVOR_OK);
  const TList our_list = Drawn(ours.Indices, static_cast<unsigned int>(vertices));
  // The arguments 16, 0, 0 set a 16-entry FIFO cache with no limit on warp or primitive group
  // size. The cache size matches the one our strips were grown for.
  auto acmr = [vertices](const TList& list) {
    return meshopt_analyzeVertexCache(list.data(), list.size(), vertices, 16, 0, 0).acmr;
  };
  EXPECT_LT(ours.Indices.size(), theirs.size());
  EXPECT_LT(acmr(our_list), acmr(their_list));
}

TEST(CacheStripsOutput, VertexIdsFarApartAreWrittenAsGiven) {
  // The highest index valid for the vertex count passed below. The three triangles use five ids
  // from both ends of the range and share edges, so they can be joined into strips.
  const unsigned int top = LINTAVOR_MAX_VERTICES - 1;
  const TList indices = {top, 7, top - 9, 7, top - 3, top - 9, 0, top - 3, 7};
  const TBuffer restart = CacheRestart(indices, LINTAVOR_MAX_VERTICES, 16);
  ASSERT_EQ(restart.Result, LINTAVOR_OK);
  auto drawn = Rotated(Drawn(restart.Indices, ~0u));
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, Sorted(indices));
}

TEST(CacheStripsOutput, NoTrianglesGiveAnEmptyBuffer) {
  // The count starts at 7 so that a 0 afterwards proves the call wrote it. With no indices, null
  // buffers are accepted.
  std::size_t written = 7;
  EXPECT_EQ(lintavor_stripify_cache(nullptr, &written, nullptr, 0, 0, 16, ~0u), LINTAVOR_OK);
  EXPECT_EQ(written, 0u);
  written = 7;
  // Both triangles, (1, 1, 2) and (3, 3, 3), repeat a corner, so non-empty input also ends with
  // nothing to draw.
  const TList degenerate = {1, 1, 2, 3, 3, 3};
  TList out(lintavor_stripify_bound(degenerate.size()));
  EXPECT_EQ(lintavor_stripify_cache_joined(out.data(), &written, degenerate.data(),
                                           degenerate.size(), 4, 16),
            LINTAVOR_OK);
  EXPECT_EQ(written, 0u);
}

// The cases below fill the fields by position, so their order matters.
struct TBadCase {
  const char* Name;
  int Expected;
  TList Indices;
  std::size_t VertexCount;
  unsigned Cache;
  unsigned int Restart;
};

class CacheStripsBadInput : public ::testing::TestWithParam<TBadCase> {};

TEST_P(CacheStripsBadInput, IsRefusedWithItsCodeAndNothingWritten) {
  const TBadCase& c = GetParam();
  for (int form = 0; form < 2; ++form) {
    // The joined form takes no restart index and so cannot refuse one.
    if (form == 1 && c.Expected == LINTAVOR_E_RESTART_INDEX) continue;
    // The buffer is filled with a marker value and has 4 slots past the bound, so a write anywhere
    // in it, even just beyond the bound, shows up.
    TList out(lintavor_stripify_bound(c.Indices.size()) + 4, 0xABCDu);
    std::size_t written = 12345;
    const int result =
        form == 0 ? lintavor_stripify_cache(out.data(), &written, c.Indices.data(),
                                            c.Indices.size(), c.VertexCount, c.Cache, c.Restart)
                  : lintavor_stripify_cache_joined(out.data(), &written, c.Indices.data(),
                                                   c.Indices.size(), c.VertexCount, c.Cache);
    EXPECT_EQ(result, c.Expected) << form;
    EXPECT_EQ(written, 12345u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned int v) { return v == 0xABCDu; }));
  }
}

// Sizes 2 and 257 lie just outside the accepted range. The case cache_before_count breaks two
// rules, a size of 1 and a count of 2, and fixes that the cache size is reported first. In range,
// index 3 is the first one invalid for 3 vertices; in restart, the restart index 2 is also a
// vertex in use.
INSTANTIATE_TEST_SUITE_P(
    Cases, CacheStripsBadInput,
    ::testing::Values(
        TBadCase{"cache_0", LINTAVOR_E_CACHE_SIZE, {0, 1, 2}, 3, 0, ~0u},
        TBadCase{"cache_2", LINTAVOR_E_CACHE_SIZE, {0, 1, 2}, 3, 2, ~0u},
        TBadCase{"cache_257", LINTAVOR_E_CACHE_SIZE, {0, 1, 2}, 3, 257, ~0u},
        TBadCase{"cache_before_count", LINTAVOR_E_CACHE_SIZE, {0, 1}, 3, 1, ~0u},
        TBadCase{"count", LINTAVOR_E_INDEX_COUNT, {0, 1, 2, 0}, 3, 16, ~0u},
        TBadCase{
            "vertices", LINTAVOR_E_TOO_LARGE, {0, 1, 2}, LINTAVOR_MAX_VERTICES + 1ull, 16, ~0u},
        TBadCase{"range", LINTAVOR_E_INDEX_RANGE, {0, 1, 3}, 3, 16, ~0u},
        TBadCase{"restart", LINTAVOR_E_RESTART_INDEX, {0, 1, 2}, 3, 16, 2}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CacheStripsBadInput, NullBuffersAreRefusedFirst) {
  const TList indices = {0, 1, 2};
  TList out(lintavor_stripify_bound(3));
  std::size_t written = 0;
  // The cache size of 0 is invalid too, so this result shows that null arguments are checked
  // before it.
  EXPECT_EQ(lintavor_stripify_cache(out.data(), nullptr, indices.data(), 3, 3, 0, ~0u),
            LINTAVOR_E_NULL_ARGUMENT);
  // A null output is accepted for zero indices but not here, where there are three.
  EXPECT_EQ(lintavor_stripify_cache(nullptr, &written, indices.data(), 3, 3, 16, ~0u),
            LINTAVOR_E_NULL_ARGUMENT);
  EXPECT_EQ(lintavor_stripify_cache_joined(out.data(), &written, nullptr, 3, 3, 16),
            LINTAVOR_E_NULL_ARGUMENT);
}

TEST(CacheStripsBadInput, TheCacheSizeCodeHasItsOwnMessage) {
  EXPECT_STREQ(lintavor_error_message(LINTAVOR_E_CACHE_SIZE),
               "the cache size is not within 3 to 256");
}

// Conversion keeps the low 16 bits of each value, so nothing is lost only while every value is
// below 65536.
std::vector<unsigned short> Narrow(const TList& list) {
  return std::vector<unsigned short>(list.begin(), list.end());
}

TEST(CacheStrips16, GiveTheSameStripsAsThe32BitCalls) {
  for (int m = 0; m < 8; ++m) {
    const meshgen::TMeshData mesh = kMeshes[m].Make();
    const TList indices = Indices(mesh);
    const auto vertices = static_cast<std::size_t>(mesh.VertexCount);
    ASSERT_LE(vertices, LINTAVOR_MAX_VERTICES16);
    const std::vector<unsigned short> narrow = Narrow(indices);
    for (unsigned cache : {16u, 32u}) {
      std::vector<unsigned short> out(lintavor_stripify_bound(narrow.size()));
      std::size_t written = 0;
      ASSERT_EQ(lintavor_stripify_cache16(out.data(), &written, narrow.data(), narrow.size(),
                                          vertices, cache, 0xFFFF),
                LINTAVOR_OK);
      out.resize(written);
      // The wide call gets the same restart value as the 16-bit one, so the two buffers can be
      // compared value by value, restarts included.
      TBuffer restart = CacheRestart(indices, vertices, cache, 0xFFFF);
      EXPECT_EQ(out, Narrow(restart.Indices)) << kMeshes[m].Name;
      // The earlier resize cut the buffer to the first result, so it is brought back to the bound
      // before the second call writes to it.
      out.assign(lintavor_stripify_bound(narrow.size()), 0);
      ASSERT_EQ(lintavor_stripify_cache_joined16(out.data(), &written, narrow.data(), narrow.size(),
                                                 vertices, cache),
                LINTAVOR_OK);
      out.resize(written);
      EXPECT_EQ(out, Narrow(CacheJoined(indices, vertices, cache).Indices)) << kMeshes[m].Name;
    }
  }
}

TEST(CacheStrips16, RefuseMoreVerticesThanSixteenBitsNameAndTheirRestartIndexInUse) {
  // Vertex 0xFFFF is valid only with a count of 65536, the largest that these calls accept, and it
  // is also the restart index tried below.
  const std::vector<unsigned short> one = {0, 1, 0xFFFF};
  std::vector<unsigned short> out(lintavor_stripify_bound(3), 7);
  std::size_t written = 5;
  // Restart index 9 is not among the vertices used, which leaves the count of 65537 as the reason
  // for refusal.
  EXPECT_EQ(lintavor_stripify_cache16(out.data(), &written, one.data(), 3, 65537, 16, 9),
            LINTAVOR_E_TOO_LARGE);
  EXPECT_EQ(lintavor_stripify_cache_joined16(out.data(), &written, one.data(), 3, 65537, 16),
            LINTAVOR_E_TOO_LARGE);
  EXPECT_EQ(lintavor_stripify_cache16(out.data(), &written, one.data(), 3, 65536, 16, 0xFFFF),
            LINTAVOR_E_RESTART_INDEX);
  EXPECT_EQ(lintavor_stripify_cache16(out.data(), &written, one.data(), 3, 65536, 2, 9),
            LINTAVOR_E_CACHE_SIZE);
  // Four refused calls have shared this count and buffer, so one check here covers them all.
  EXPECT_EQ(written, 5u);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned short v) { return v == 7; }));
  // The triangle refused above for its restart index is accepted in the joined form, which has no
  // restart index to clash with 0xFFFF.
  ASSERT_EQ(lintavor_stripify_cache_joined16(out.data(), &written, one.data(), 3, 65536, 16),
            LINTAVOR_OK);
  ASSERT_EQ(written, 3u);
  // An index past 16 bits stands for the joined buffer's missing restart index.
  auto drawn = Rotated(Drawn(TList(out.begin(), out.begin() + 3), 0x10000));
  EXPECT_EQ(drawn, Sorted({0, 1, 0xFFFF}));
}

// An allocator that counts its blocks and can fail.
long live_blocks = 0;
bool fail = false;
void* CountedAllocate(std::size_t n) {
  // A refused request returns before the count rises, so failures do not upset the balance of
  // blocks.
  if (fail) return nullptr;
  ++live_blocks;
  return std::malloc(n);
}
void CountedDeallocate(void* block) {
  --live_blocks;
  std::free(block);
}

TEST(CacheStripsMemory, ComesFromTheAllocatorSetAndAFailureIsOutOfMemory) {
  const meshgen::TMeshData mesh = meshgen::Torus(20, 10);
  const TList indices = Indices(mesh);
  const auto vertices = static_cast<std::size_t>(mesh.VertexCount);
  // Made before the allocator is replaced, so the comparison shows that changing the allocator
  // does not change the strips.
  const TBuffer expected = CacheJoined(indices, vertices, 16);
  lintavor_set_allocator(CountedAllocate, CountedDeallocate);
  live_blocks = 0;
  fail = false;
  EXPECT_EQ(CacheJoined(indices, vertices, 16), expected);
  // Every block taken during the call must have been given back by its end. The out-of-memory
  // results below show that the calls do ask this allocator.
  EXPECT_EQ(live_blocks, 0);
  fail = true;
  // Marker values in the buffer and the count show that a call that runs out of memory leaves both
  // as they were.
  TList out(lintavor_stripify_bound(indices.size()), 0xABCDu);
  std::size_t written = 99;
  EXPECT_EQ(lintavor_stripify_cache(out.data(), &written, indices.data(), indices.size(), vertices,
                                    16, ~0u),
            LINTAVOR_E_OUT_OF_MEMORY);
  EXPECT_EQ(written, 99u);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](unsigned int v) { return v == 0xABCDu; }));
  const std::vector<unsigned short> narrow = Narrow(indices);
  std::vector<unsigned short> out16(lintavor_stripify_bound(indices.size()), 0xABC);
  EXPECT_EQ(lintavor_stripify_cache_joined16(out16.data(), &written, narrow.data(), narrow.size(),
                                             vertices, 16),
            LINTAVOR_E_OUT_OF_MEMORY);
  EXPECT_EQ(written, 99u);
  EXPECT_TRUE(std::all_of(out16.begin(), out16.end(), [](unsigned short v) { return v == 0xABC; }));
  lintavor_set_allocator(nullptr, nullptr);
  // Still 0 after the failed calls, so they released no block that they had not been given.
  EXPECT_EQ(live_blocks, 0);
}

}  // namespace
}  // namespace lintavor::testing
