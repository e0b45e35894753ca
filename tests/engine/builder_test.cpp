#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Lintavor_main.h"
#include "engine/workers.h"
#include "mesh/size_refusal.h"
#include "tests/engine/engine_fixture.h"
#include "tests/support/tracked_heap.h"

namespace lintavor {
namespace {

using testing::BucketContents;
using testing::MakeMesh;
using testing::SharedHeapFailAt;
using testing::SmallGrid;
using testing::StripVertices;
using testing::TMeshPtr;
using TList = std::vector<std::int32_t>;

std::vector<TList> AllStrips(const TTriStrips& mesh) {
  std::vector<TList> strips;
  for (std::int32_t i = 0; i < mesh.StripCount; ++i) strips.push_back(StripVertices(mesh, i));
  return strips;
}

// The values that engine's latest run, seeded with seed, drew from its generator: the
// generator's next value is the seed's sequence at that position (-1: not in its first
// million).
std::int64_t DrawsMade(TEngineCore& engine, std::uint64_t seed) {
  const double next = engine.Build.Random.Next();
  TRandom sequence;
  sequence.Seed(seed);
  for (std::int64_t n = 0; n < 1000000; ++n) {
    if (sequence.Next() == next) return n;
  }
  return -1;
}

// n triangles that share no edge: triangle t is (3t, 3t + 1, 3t + 2).
TMeshPtr Separate(std::int32_t n) {
  std::vector<TTriangle> triangles;
  for (std::int32_t t = 0; t < n; ++t) triangles.push_back({{3 * t, 3 * t + 1, 3 * t + 2}});
  return MakeMesh(3 * n, triangles);
}

TEST(Builder, RnWalkthroughOnTheGrid) {
  TMeshPtr mesh = MakeMesh(SmallGrid());
  TEngineCore engine;
  engine.SeedRandom(1);
  engine.MakeStrips(mesh.get(), kRN);
  EXPECT_EQ(AllStrips(*mesh),
            (std::vector<TList>{{2, 5, 1, 5, 4, 8, 4, 7, 4, 3, 4, 0, 1}, {7, 6, 3}}));
  EXPECT_EQ(mesh->StripCount, 2);
  EXPECT_EQ(Length(mesh->Strips.get()), 100);
  EXPECT_EQ(DrawsMade(engine, 1), 300);
  for (std::int32_t i = 0; i < 2; ++i) {
    const TStrip& strip = mesh->Strips.get()[i];
    EXPECT_EQ(Length(strip.Vertices.get()), strip.Count);  // cut to size
  }
  // Links is released; its array, which was Adjacency's, goes back to Adjacency, and the
  // nodes, all in bucket 4, stay for the next run.
  EXPECT_EQ(engine.Build.Links, nullptr);
  EXPECT_EQ(Length(engine.Adjacency.Table()), 9);
  EXPECT_EQ(BucketContents(engine.Buckets, 4).size(), 8u);
  EXPECT_EQ(engine.Build.RemainingCount, 0);
}

// A strip's list starts at a hundredth of the mesh's triangles and Strips grows by a
// five-thousandth of them, each rounded down and at least 100 entries; neither shrinks
// for a larger mesh, and the largest mesh's lists still fit a length.
TEST(Builder, StepsAreFractionsOfTheTrianglesWithAFloorOf100) {
  struct TStep {
    std::int32_t (*Step)(std::int32_t);
    std::int64_t Fraction;
  };
  for (const TStep step : {TStep{VertexStep, 100}, TStep{StripStep, 5000}}) {
    std::int32_t before = 0;
    for (const std::int32_t n : {0, 1, 99, 100, 150, 9999, 10000, 10099, 10100, 20000, 499999,
                                 500000, 504999, 505000, 1000000, 3000001, kMaxTriangleCount}) {
      const std::int64_t s = step.Step(n);
      EXPECT_GE(s, 100) << n;
      if (s > 100) {
        // The largest step that a fraction of the triangles reaches.
        EXPECT_LE(s * step.Fraction, n) << n;
        EXPECT_GT((s + 1) * step.Fraction, n) << n;
      } else {
        EXPECT_LT(n, 101 * step.Fraction) << n;
      }
      EXPECT_GE(s, before) << n;
      before = static_cast<std::int32_t>(s);
      // A list grows to its entries plus the triangle count; Strips to the next step.
      EXPECT_LE(2 * static_cast<std::int64_t>(n) + 2 + s, INT32_MAX) << n;
    }
  }
}

// AddStripVertex on a 150-triangle mesh (VertexStep 100), strip 0 prepared by hand.
// Triangle 0 of Grid(75, 1) is (0, 1, 77).
TEST(Builder, StripVerticesGrowByTheTriangleCount) {
  struct Case {
    const char* name;
    std::int32_t count;   // entries before the append; the last three are x, y, z
    bool swap;            // y, z and 77 do not form triangle 0
    TList tail;           // x, y, z
    TList expected_tail;  // the last entries afterwards
    std::int32_t expected_length;
    std::int32_t expected_entry_count;  // the count when the list grew, else as it was
  };
  for (Case c : {Case{"plain at 100", 100, false, {9, 0, 1}, {9, 0, 1, 77}, 250, 100},
                 Case{"plain at 50", 50, false, {9, 0, 1}, {9, 0, 1, 77}, 100, 50},
                 Case{"swap at 99", 99, true, {0, 9, 1}, {0, 9, 0, 1, 77}, 250, 100},
                 Case{"swap at 100", 100, true, {0, 9, 1}, {0, 9, 0, 1, 77}, 250, 100},
                 Case{"swap at 98", 98, true, {0, 9, 1}, {0, 9, 0, 1, 77}, 100, 98}}) {
    SCOPED_TRACE(c.name);
    TMeshPtr mesh = MakeMesh(meshgen::Grid(75, 1));
    ASSERT_EQ(mesh->TriangleCount, 150);
    TEngineCore engine;
    engine.UseMesh(mesh.get());
    mesh->StripCount = 1;
    SetLength(mesh->Strips, 100);
    TStrip& strip = mesh->Strips.get()[0];
    SetLength(strip.Vertices, 100);
    std::copy(c.tail.begin(), c.tail.end(), strip.Vertices.get() + c.count - 3);
    strip.Count = c.count;

    // The next growth is at the lowest multiple of the step above the entries written.
    const std::int32_t step = VertexStep(150);
    TOpenStrip open =
        TEngineCore::OpenStrip(strip, TVertexGrowth{step, (c.count - 1) / step * step + step});
    engine.AddStripVertex(open, 77, c.swap);
    // The entry's Count follows at growth, as a failure there would leave it, and when the
    // strip ends.
    EXPECT_EQ(strip.Count, c.expected_entry_count);
    strip.Count = open.Count;
    EXPECT_EQ((TList{open.X, open.Y, open.Z}),
              TList(c.expected_tail.end() - 3, c.expected_tail.end()));
    const TList all = StripVertices(*mesh, 0);
    EXPECT_EQ(Length(strip.Vertices.get()), c.expected_length);
    ASSERT_EQ(static_cast<std::int32_t>(all.size()),
              c.count + static_cast<std::int32_t>(c.expected_tail.size()) - 3);
    EXPECT_EQ(TList(all.end() - static_cast<std::ptrdiff_t>(c.expected_tail.size()), all.end()),
              c.expected_tail);
  }
}

// A sink that keeps each strip and its colour, drawn as the module's records are coloured,
// in a list with room for any strip of the mesh; Open throws at strip fail_at.
class TCollectingSink final : public TStripSink {
 public:
  TCollectingSink(std::int32_t triangle_count, std::int32_t fail_at)
      : list_(2 * static_cast<std::size_t>(triangle_count) + 1), fail_at_(fail_at) {}
  TOpenStrip Open(std::int32_t i, TRandom& random) override {
    if (i == fail_at_) throw std::bad_alloc();
    EXPECT_EQ(i, static_cast<std::int32_t>(Strips.size()));
    std::vector<float> color(3);
    for (float& c : color) c = DrawColorComponent(random);
    Colors.push_back(color);
    return TOpenStrip{nullptr, list_.data(), 0, 0, 0, 0, kNoGrowth};
  }
  void Close(TOpenStrip& strip) override {
    EXPECT_EQ(strip.Vertices, list_.data());
    Strips.emplace_back(list_.begin(), list_.begin() + strip.Count);
  }
  std::vector<TList> Strips;
  std::vector<std::vector<float>> Colors;

 private:
  std::vector<std::int32_t> list_;
  const std::int32_t fail_at_;
};

TEST(Builder, ASinkGetsTheStripsAndColoursOfTheRecordsAndTheMeshStaysAsItWas) {
  for (const meshgen::TMeshData& data :
       {meshgen::Grid(30, 20), meshgen::Shuffled(meshgen::Grid(40, 30), 5),
        meshgen::NonManifoldMix(12, 9), meshgen::RandomSoup(3000, 300, 8)}) {
    for (std::int32_t method = 0; method < kMethodCount; ++method) {
      for (const bool renumbered : {false, true}) {
        const auto run = [&](TEngineCore& engine) {
          engine.SeedRandom(11);
          // With no minimum the set-up renumbers wherever the locality check asks for it.
          if (renumbered) {
            engine.Renumbering.ReorderMinTriangles = 0;
            engine.Renumbering.ReorderNearSpan = -1;
          }
        };
        TMeshPtr records = MakeMesh(data);
        TEngineCore by_records;
        run(by_records);
        by_records.MakeStrips(records.get(), method);

        const TMeshPtr mesh = MakeMesh(data);
        TEngineCore by_sink;
        run(by_sink);
        TCollectingSink sink(mesh->TriangleCount, -1);
        TWorkers workers(3);
        by_sink.MakeStrips(SpanOf(mesh->Triangles, mesh->TriangleCount, mesh->VertexCount), method,
                           sink, workers);
        EXPECT_EQ(sink.Strips, AllStrips(*records)) << "method " << method;
        ASSERT_EQ(sink.Colors.size(), sink.Strips.size());
        for (std::size_t s = 0; s < sink.Strips.size(); ++s) {
          const TStrip& entry = records->Strips.get()[s];
          EXPECT_EQ(sink.Colors[s],
                    (std::vector<float>{entry.Color[0], entry.Color[1], entry.Color[2]}));
        }
        EXPECT_EQ(mesh->StripCount, 0);
        EXPECT_EQ(mesh->Strips.get(), nullptr);
      }
    }
  }
}

TEST(Builder, ASinkThatFailsEndsTheRunWithTheStripsClosedSoFar) {
  const TMeshPtr mesh = MakeMesh(meshgen::NonManifoldMix(12, 9));
  TEngine engine;
  TCollectingSink sink(mesh->TriangleCount, 3);
  TWorkers workers(2);
  EXPECT_THROW(engine.MakeStrips(SpanOf(mesh->Triangles, mesh->TriangleCount, mesh->VertexCount),
                                 kLNLN, sink, workers),
               std::bad_alloc);
  EXPECT_EQ(sink.Strips.size(), 3u);
  // The engine is whole again for the next run.
  TCollectingSink again(mesh->TriangleCount, -1);
  engine.MakeStrips(SpanOf(mesh->Triangles, mesh->TriangleCount, mesh->VertexCount), kLNLN, again,
                    workers);
  EXPECT_GT(again.Strips.size(), 3u);
}

TEST(Builder, ALongStripIsCutToItsCount) {
  // One row of 75 quads: RN runs one strip through all 150 triangles.
  TMeshPtr mesh = MakeMesh(meshgen::Grid(75, 1));
  TEngine engine;
  engine.MakeStrips(mesh.get(), kRN);
  ASSERT_EQ(mesh->StripCount, 1);
  const TStrip& strip = mesh->Strips.get()[0];
  EXPECT_GT(strip.Count, 150);
  EXPECT_EQ(Length(strip.Vertices.get()), strip.Count);
}

TEST(Builder, StripsGrowInStepsAndKeepTheirColouredTail) {
  TMeshPtr mesh = Separate(101);
  TEngineCore engine;
  engine.SeedRandom(1);
  engine.MakeStrips(mesh.get(), kRN);
  ASSERT_EQ(mesh->StripCount, 101);
  ASSERT_EQ(Length(mesh->Strips.get()), 200);
  for (std::int32_t i = 0; i < 101; ++i) {
    EXPECT_EQ(StripVertices(*mesh, i), (TList{3 * i + 1, 3 * i + 2, 3 * i}));
  }
  for (std::int32_t i = 101; i < 200; ++i) {
    const TStrip& entry = mesh->Strips.get()[i];
    EXPECT_EQ(entry.Count, 0);
    EXPECT_EQ(entry.Vertices.get(), nullptr);
    EXPECT_GE(entry.Color[0].get(), 0.5f);
  }
  EXPECT_EQ(DrawsMade(engine, 1), 600);
}

TEST(Builder, ColoursFollowTheDrawsInEntryOrder) {
  TMeshPtr mesh = Separate(101);
  TEngine engine;
  engine.SeedRandom(42);
  engine.MakeStrips(mesh.get(), kLNLN);
  TRandom expected;
  expected.Seed(42);
  const TStrip* strips = mesh->Strips;
  for (std::int32_t e = 0; e < Length(strips); ++e) {
    for (int c = 0; c < 3; ++c) {
      const float colour = strips[e].Color[c];
      EXPECT_EQ(colour, static_cast<float>(expected.Next() / 3 + 0.5)) << e << "." << c;
      EXPECT_GE(colour, 0.5f);
      EXPECT_LT(colour, 5.0 / 6.0);
    }
    EXPECT_EQ(strips[e].Color[3].get(), 0.0f);
  }
}

TEST(Builder, RunsSeedFromTheClockUnlessSeeded) {
  const auto first_colour = [](TEngine& engine) {
    TMeshPtr mesh = MakeMesh(SmallGrid());
    engine.MakeStrips(mesh.get(), kRN);
    return mesh->Strips.get()[0].Color[0].get();
  };
  TEngine clocked;
  const float a = first_colour(clocked);
  const float b = first_colour(clocked);
  EXPECT_NE(a, b);
  TEngine seeded;
  seeded.SeedRandom(7);
  const float c = first_colour(seeded);
  EXPECT_EQ(first_colour(seeded), c);
}

TEST(Builder, NoTrianglesNoStripsNoDraws) {
  TEngineCore engine;
  engine.SeedRandom(1);
  TMeshPtr before = MakeMesh(SmallGrid());
  engine.MakeStrips(before.get(), kRN);
  TMeshPtr mesh = MakeMesh(4, {});
  engine.MakeStrips(mesh.get(), kLNLN);
  EXPECT_EQ(mesh->StripCount, 0);
  EXPECT_EQ(mesh->Strips.get(), nullptr);
  EXPECT_EQ(DrawsMade(engine, 1), 0);
  EXPECT_EQ(engine.Adjacency.Table(), nullptr);
}

TEST(Builder, SmallMeshes) {
  struct Case {
    const char* name;
    std::int32_t vertex_count;
    std::vector<TTriangle> triangles;
    std::int32_t method;
    std::vector<TList> strips;
  };
  const std::vector<TTriangle> two = {{{0, 1, 2}}, {{2, 1, 3}}};
  const std::vector<Case> cases = {
      {"one triangle RN", 3, {{{0, 1, 2}}}, kRN, {{1, 2, 0}}},
      {"one triangle LNRN", 3, {{{0, 1, 2}}}, kLNRN, {{2, 0, 1}}},
      {"two RN", 4, two, kRN, {{0, 1, 2, 3}}},
      {"two LNRN", 4, two, kLNRN, {{0, 1, 2, 3}}},
      {"two LS", 4, two, kLS, {{0, 1, 2, 3}}},
      {"two LNLN", 4, two, kLNLN, {{0, 1, 2, 3}}},
      {"two LNLS", 4, two, kLNLS, {{0, 1, 2, 3}}},
      // The neighbour across 0-1 holds only the edge's ends: no vertex to add, so the
      // strip ends there and the neighbour gets a strip of its own.
      {"flat neighbour", 3, {{{0, 1, 2}}, {{0, 1, 0}}}, kRN, {{2, 0, 1}, {1, 0, 0}}},
      // From (4, 4, 1) the strip 1, 4, 4 takes (5, 5, 4) as 1, 4, 4, 5; appending 3 for
      // (5, 5, 3) would add the triangle 4, 5, 3, which the mesh lacks, so the strip ends.
      {"repeated vertices",
       6,
       {{{4, 4, 1}}, {{5, 5, 4}}, {{5, 5, 3}}},
       kRN,
       {{1, 4, 4, 5}, {5, 3, 5}}},
      // Four triangles on edge 1-2. LNLN starts T0 by slot 1 (3, 1, 2), then, with T0
      // placed, picks slot 0 for (3, 2, 1): the start is turned to 2, 3, 1 so that the
      // appended 2 forms it, instead of a swap that would lose it.
      {"LNLN turns the start",
       4,
       {{{3, 1, 2}}, {{0, 1, 2}}, {{2, 0, 1}}, {{3, 2, 1}}},
       kLNLN,
       {{2, 3, 1, 2}, {2, 0, 1, 2}}},
  };
  for (const Case& c : cases) {
    TMeshPtr mesh = MakeMesh(c.vertex_count, c.triangles);
    TEngine engine;
    engine.MakeStrips(mesh.get(), c.method);
    EXPECT_EQ(AllStrips(*mesh), c.strips) << c.name;
    EXPECT_EQ(Length(mesh->Strips.get()), 100) << c.name;
  }
}

// Two triangles that run along their edge 0-1 in the same direction: every method makes one
// strip of both, which holds the second turned over, as (1, 0, 3).
TEST(Builder, AnEdgeRunAlongAlikeTurnsTheWindingBeyondIt) {
  for (std::int32_t method = 0; method < kMethodCount; ++method) {
    TMeshPtr mesh = MakeMesh(4, {{{0, 1, 2}}, {{0, 1, 3}}});
    TEngine engine;
    engine.MakeStrips(mesh.get(), method);
    EXPECT_EQ(AllStrips(*mesh), (std::vector<TList>{{2, 0, 1, 3}})) << kMethodNames[method];
  }
}

TEST(Builder, UnfitRunsAreRefusedBeforeAnythingChanges) {
  struct Case {
    const char* name;
    std::int32_t method, vertex_count, triangle_count;
    std::vector<TTriangle> triangles;
    const char* message;
  };
  const std::vector<TTriangle> one = {{{0, 1, 2}}};
  const std::vector<Case> cases = {
      {"method -1", -1, 3, 1, one, "stripification method out of range"},
      {"method 5", 5, 3, 1, one, "stripification method out of range"},
      {"negative VertexCount", kRN, -1, 0, {}, "negative vertex or triangle count"},
      {"negative TriangleCount", kRN, 3, -1, one, "negative vertex or triangle count"},
      {"more triangles than held", kRN, 3, 2, one, "triangle count exceeds the triangles held"},
      {"triangles missing", kRN, 3, 1, {}, "triangle count exceeds the triangles held"},
      {"vertex index -1", kRN, 3, 1, {{{0, -1, 2}}}, "vertex index out of range"},
      {"vertex index = VertexCount", kRN, 3, 1, {{{0, 1, 3}}}, "vertex index out of range"},
      {"no vertices", kRN, 0, 1, {{{0, 0, 0}}}, "vertex index out of range"},
      {"largest count passes the limit, not the triangles held", kRN, 3, kMaxTriangleCount, one,
       "triangle count exceeds the triangles held"},
      {"count too large", kRN, 3, kMaxTriangleCount + 1, one, "too many triangles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMeshPtr mesh = MakeMesh(3, c.triangles);
    mesh->VertexCount = c.vertex_count;
    mesh->TriangleCount = c.triangle_count;
    mesh->StripCount = 0;
    unsigned char record[sizeof(TTriStrips)];
    std::memcpy(record, mesh.get(), sizeof record);
    TEngineCore engine;
    try {
      engine.MakeStrips(mesh.get(), c.method);
      ADD_FAILURE() << "not refused";
    } catch (const std::range_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      // Only a count the tables cannot hold is refused as a size.
      EXPECT_EQ(dynamic_cast<const TSizeRefusal*>(&e) != nullptr,
                c.triangle_count > kMaxTriangleCount);
    }
    EXPECT_EQ(std::memcmp(record, mesh.get(), sizeof record), 0);
    EXPECT_EQ(mesh->Strips.get(), nullptr);
    EXPECT_EQ(engine.CurrentMesh, nullptr);
    EXPECT_EQ(engine.Adjacency.Table(), nullptr);
  }
}

// Every allocation of a run made to fail in turn: the mesh keeps consistent strips, nothing
// leaks (the sanitizer build checks), and the same engine then runs as a fresh one would. Also
// on the renumbered set-ups (by vertices, breadth first), whose tables come on top.
TEST(Builder, AFailedAllocationLeavesTheStripsBuiltSoFar) {
  const meshgen::TMeshData data = meshgen::Shuffled(meshgen::Grid(16, 12), 3);
  TMeshPtr reference = MakeMesh(data);
  TEngine fresh;
  fresh.SeedRandom(5);
  fresh.MakeStrips(reference.get(), kLNLN);

  enum class TSetUp { kMeshOrder, kByVertices, kBreadthFirst };
  for (const TSetUp set_up : {TSetUp::kMeshOrder, TSetUp::kByVertices, TSetUp::kBreadthFirst}) {
    SCOPED_TRACE(static_cast<int>(set_up));
    TEngineCore engine;
    engine.SeedRandom(5);
    if (set_up != TSetUp::kMeshOrder) {
      TRenumbering& renumbering = engine.Renumbering;
      renumbering.ReorderMinTriangles = 0;
      renumbering.ReorderNearSpan = -1;
      renumbering.VertexOrderNearSpan = set_up == TSetUp::kByVertices ? INT32_MAX : -1;
    }
    long k = 1;
    for (;; ++k) {
      TMeshPtr mesh = MakeMesh(data);
      SharedHeapFailAt(k);
      bool failed = false;
      try {
        engine.MakeStrips(mesh.get(), kLNLN);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      SharedHeapFailAt(0);
      const TStrip* strips = mesh->Strips;
      ASSERT_LE(mesh->StripCount, Length(strips)) << "failure " << k;
      for (std::int32_t i = 0; i < mesh->StripCount; ++i) {
        ASSERT_LE(strips[i].Count, Length(strips[i].Vertices.get())) << "failure " << k;
        for (std::int32_t v : StripVertices(*mesh, i)) {
          ASSERT_TRUE(v >= 0 && v < mesh->VertexCount) << "failure " << k;
        }
      }
      if (!failed) break;
      TMeshPtr again = MakeMesh(data);
      engine.MakeStrips(again.get(), kLNLN);
      ASSERT_EQ(AllStrips(*again), AllStrips(*reference)) << "after failure " << k;
    }
    EXPECT_GT(k, reference->StripCount);  // every strip's list was among the failures
    // A renumbered run releases Adjacency: the set-up asked for was the one taken.
    EXPECT_EQ(engine.Adjacency.Table() == nullptr, set_up != TSetUp::kMeshOrder);
  }
}

// The lists grow unfilled; a run that fails part-way still shows the host zeros past the
// open strip's count, whichever allocation fails (row-wise RN strips outgrow VertexStep).
TEST(Builder, AFailedAllocationLeavesZerosPastTheOpenStripsCount) {
  const meshgen::TMeshData data = meshgen::Grid(300, 1);
  TEngine engine;
  engine.SeedRandom(5);
  long longer_than_count = 0;
  long grown = 0;
  for (long k = 1;; ++k) {
    TMeshPtr mesh = MakeMesh(data);
    SharedHeapFailAt(k);
    bool failed = false;
    try {
      engine.MakeStrips(mesh.get(), kRN);
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    SharedHeapFailAt(0);
    if (!failed) break;
    if (mesh->StripCount == 0) continue;
    const TStrip& open = mesh->Strips.get()[mesh->StripCount - 1];
    const std::int32_t* vertices = open.Vertices;
    const std::int32_t length = Length(vertices);
    ASSERT_LE(open.Count, length) << "failure " << k;
    for (std::int32_t e = open.Count; e < length; ++e) {
      ASSERT_EQ(vertices[e], 0) << "failure " << k << ", entry " << e;
    }
    if (length > open.Count) ++longer_than_count;
    if (length > VertexStep(mesh->TriangleCount)) ++grown;
  }
  EXPECT_GT(longer_than_count, 1);
  EXPECT_GT(grown, 0);  // a growth of a list was among the failures
}

}  // namespace
}  // namespace lintavor
