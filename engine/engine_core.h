// The engine's internals: its working tables and the steps of a run that fill and read
// them, in one object, TEngineCore, the private base of TEngine. Only the engine's sources
// reach them, and tests and benchmarks that run a TEngineCore of their own to read its
// parts; the contract is engine/Lintavor_main.h.
//
// Edge slot k of a triangle is the edge between its vertex entries k and (k + 1) mod 3.
// Triangle and vertex indices are signed 32-bit and count from 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/adjacency.h"
#include "engine/buckets.h"
#include "engine/build_state.h"
#include "engine/incidence.h"
#include "engine/methods.h"
#include "engine/random.h"
#include "engine/reorder.h"
#include "engine/triangle_span.h"
#include "mesh/Deklarace.h"
#include "mesh/dyn_array.h"

namespace lintavor {

class TWorkers;
class TStripSink;

// FreeCount of a placed triangle and of the Sentinel. A triangle is free exactly while its
// FreeCount is below kFreeLimit; placements lower a placed count by at most three each.
constexpr std::int32_t UsedMark = 0x3FFFFFFF;
constexpr std::int32_t kFreeLimit = 4;

// The slot after slot k, (k + 1) mod 3, as a table: the loops that ask for it once per
// triangle then need no division.
constexpr std::int32_t kNextSlot[3] = {1, 2, 0};

// Flags[k] is 1 where value k equals the least of the three, else 0; Count is the number of
// flags set (1 to 3). A flagged slot is a minimal slot.
struct TMinTies {
  std::int32_t Flags[3];
  std::int32_t Count;
};
inline TMinTies MinTies(std::int32_t x0, std::int32_t x1, std::int32_t x2) {
  const std::int32_t least = std::min(x0, std::min(x1, x2));
  const std::int32_t f0 = x0 == least;
  const std::int32_t f1 = x1 == least;
  const std::int32_t f2 = x2 == least;
  return TMinTies{{f0, f1, f2}, f0 + f1 + f2};
}

// The least of the three values, where a value of 0 or less counts as 4: the score of an
// LNLN trial.
inline std::int32_t MinPositive(std::int32_t x0, std::int32_t x1, std::int32_t x2) {
  const auto score = [](std::int32_t x) { return x <= 0 ? kFreeLimit : x; };
  return std::min(score(x0), std::min(score(x1), score(x2)));
}

// The step sizes of a run of triangle_count triangles: VertexStep is the initial length of a
// strip's Vertices and the step of its growth test, StripStep the entries Strips grows by.
std::int32_t VertexStep(std::int32_t triangle_count);
std::int32_t StripStep(std::int32_t triangle_count);

// Where a strip's Vertices grows next: Step is the run's VertexStep, Next the multiple of it
// at which the next growth happens, the lowest above every index written so far.
struct TVertexGrowth {
  std::int32_t Step;
  std::int32_t Next;
};

// A triangle's neighbours in slots 0, 1, 2 as Links names them, and their FreeCounts as
// they were read, at one moment.
struct TAround {
  std::int32_t N[3];
  std::int32_t Counts[3];
};

// The open strip as the builder holds it while the strip grows: the record whose list holds
// it (an entry of Strips in the module; null for a list with room for the whole strip), the
// list, its count of vertices and its last three vertices (Z the last; those below Count
// undefined), and where its list grows next. The entry's own Count is written when the list
// grows; between, Count here is the strip's count.
struct TOpenStrip {
  TStrip* Entry;
  std::int32_t* Vertices;
  std::int32_t Count;
  std::int32_t X, Y, Z;
  TVertexGrowth Growth;
};

// Whether p and q are e0 and e1, in either order.
inline bool AreEnds(std::int32_t p, std::int32_t q, std::int32_t e0, std::int32_t e1) {
  return (p == e0 && q == e1) || (p == e1 && q == e0);
}

class TEngineCore {
 public:
  // The shape of the five selection methods: the current triangle in, an edge slot or -1 out.
  using TSelectNext = std::int32_t (TEngineCore::*)(std::int32_t a);
  static const TSelectNext kMethods[kMethodCount];  // RN, LNRN, LS, LNLN, LNLS

  TEngineCore() = default;
  ~TEngineCore() { ReleaseTables(); }
  // The engine owns its tables; a copy would release them twice.
  TEngineCore(const TEngineCore&) = delete;
  TEngineCore& operator=(const TEngineCore&) = delete;

  // --- The run (builder.cpp) ---

  // The engine's entries, whose contract is TEngine's (engine/Lintavor_main.h): the checks,
  // then BuildAdjacency and the builder, on the caller's workers or a set of Workers().
  void MakeStrips(TTriStrips* mesh, std::int32_t method);
  void MakeStrips(TTriStrips* mesh, std::int32_t method, TWorkers& workers);
  void MakeStrips(TTriangleSpan triangles, std::int32_t method, TStripSink& sink,
                  TWorkers& workers);

  // Builds the strips of Input into CurrentMesh with method 0 to 4; Adjacency must be built.
  // Releases Links and BucketTails at its end; BucketNodes stays for the next run, and so does
  // Adjacency's array unless the set-up renumbered the triangles. Its two steps:
  void BuildStrips(std::int32_t method);
  // Takes the method, seeds the colours and fills Links and the buckets. When
  // Renumbering.PoorLocality holds, it fills them renumbered, with CornerCopy, and releases
  // Adjacency, so that the run holds no more tables than otherwise.
  void SetUpBuild(std::int32_t method);
  // Builds strips until every triangle is placed, then releases Links, BucketTails and
  // CornerCopy: into CurrentMesh's Strips and StripCount, or handed to sink one by one.
  void BuildEveryStrip();
  void BuildEveryStrip(TStripSink& sink);

  // Appends v to the open strip, after a swap vertex when swap is set (its last two vertices
  // and v do not form the triangle that v adds). Grows Vertices to Count + TriangleCount
  // whenever an entry is written at Growth.Next, which then moves on by Growth.Step, and
  // writes the strip's count into its entry just before. The strip holds at least two
  // vertices, and at least three for a swap.
  void AddStripVertex(TOpenStrip& strip, std::int32_t v, bool swap);

  // The open strip held in entry, whose Count and Vertices hold what was appended so far,
  // with its list's next growth at growth.
  static TOpenStrip OpenStrip(TStrip& entry, TVertexGrowth growth);

  // Releases BucketNodes, BucketTails, Links, Adjacency, Incidence and the renumbering's tables,
  // those that are allocated.
  void ReleaseTables() noexcept;

  // Every later run seeds the colour generator from seed instead of the clock.
  void SeedRandom(std::uint64_t seed) { fixed_seed_ = seed; }

  // The threads a phase may use (engine/workers.h): Threads when it is 1 or more, else
  // ThreadBudget(). The strips do not depend on it.
  int Workers() const;

  // Makes mesh (not null) the run's: CurrentMesh, and Input its triangles.
  void UseMesh(TTriStrips* mesh) {
    CurrentMesh = mesh;
    Input = SpanOf(mesh->Triangles, mesh->TriangleCount, mesh->VertexCount);
  }

  // --- Adjacency (adjacency.cpp) ---

  // Sizes and fills Adjacency from Input, whose vertex indices lie in 0 to
  // VertexCount - 1: across each slot, the lowest-numbered other triangle that names both
  // ends of its edge, or -1. Incidence is made and released inside, its lists held as
  // holding says.
  void BuildAdjacency(TListHolding holding = TListHolding::kAll);

  // Sizes Links to TriangleCount + 1 and fills it from Adjacency, a missing neighbour named
  // by the Sentinel (index TriangleCount), whose own entry names itself with UsedMark. With
  // Renumbering.RenumberTable() set, triangle t's entry is Links[Renumber[t]] and names its
  // neighbours by their new numbers. Without, Links takes over Adjacency's array
  // (Adjacency.HandOver), which is then null until the run's end gives the array back.
  void InitLinks();

  // True when every vertex entry of triangle t is one of x, y and z.
  bool SameTriangle(std::int32_t t, std::int32_t x, std::int32_t y, std::int32_t z) const;

  // True when x, y and z are exactly the vertices of triangle t: SameTriangle, and each of
  // them an entry of t. The two differ only for a triangle that repeats a vertex.
  bool FormsTriangle(std::int32_t t, std::int32_t x, std::int32_t y, std::int32_t z) const;

  // The first vertex of the triangle across slot k of t that is neither a nor b (the ends of
  // that slot), or -1 when there is no such triangle or vertex. Reads Adjacency, between
  // BuildAdjacency and the builder's set-up.
  std::int32_t OppositeVertex(std::int32_t t, std::int32_t k, std::int32_t a, std::int32_t b) const;

  // --- Buckets (buckets.cpp) ---

  // The builder's set-up of the buckets, after InitLinks: Buckets.Fill from Links, with
  // Renumber, on the call's workers.
  void FillBuckets();

  // --- Selection methods (methods.cpp, select_next.h) ---
  // Each reads the Links entry of the current triangle a and the FreeCount of its neighbours;
  // LS and LNLS also read the open strip (index StripCount - 1). Whenever a has a free
  // neighbour the result names one. Links is as it was on return.

  // Method kMethod (0 to 4) for a, whose neighbours and their counts are around, with strip
  // the open strip as the builder holds it.
  template <std::int32_t kMethod>
  std::int32_t Select(std::int32_t a, const TAround& around, const TOpenStrip& strip);

  // The neighbours of a and their counts, read from Links.
  TAround Around(std::int32_t a) const {
    const std::int32_t* n = Build.Links[a].Neighbors;
    return TAround{
        {n[0], n[1], n[2]},
        {Build.Links[n[0]].FreeCount, Build.Links[n[1]].FreeCount, Build.Links[n[2]].FreeCount}};
  }

  std::int32_t RN(std::int32_t a);    // the lowest free slot, or -1
  std::int32_t LNRN(std::int32_t a);  // the lowest minimal slot
  std::int32_t LS(std::int32_t a);    // the lowest free slot that needs no swap, else the lowest
  std::int32_t LNLN(std::int32_t a);  // the minimal slot with the best one-step look-ahead
  std::int32_t LNLS(std::int32_t a);  // the lowest minimal slot that needs no swap

  bool IsFree(std::int32_t t) const { return Build.Links[t].FreeCount < kFreeLimit; }

  // --- The working tables ---

  // The mesh of a run that writes the module's records, whose triangles Input then spans;
  // null on a run over a span alone.
  TTriStrips* CurrentMesh = nullptr;
  TTriangleSpan Input;   // the triangles of the run
  TIncidence Incidence;  // inside BuildAdjacency only
  // After a run in the mesh's order it holds what Links left in it, for the next run to fill
  // anew.
  TAdjacency Adjacency;
  TBuildState Build;  // the builder's working set
  TBuckets Buckets;   // the unplaced triangles by FreeCount, and the placed
  // The set-up renumbers the triangles when Renumbering.PoorLocality holds.
  TRenumbering Renumbering;
  int Threads = 0;  // threads for the parallel phases; 0: ThreadBudget()
  // The worker threads of the run or phase under way, shared by the phases it calls; null
  // between calls.
  TWorkers* CallWorkers = nullptr;

 private:
  TCorners Triangle(std::int32_t t) const {
    return TCorners(Build.Corners + 3 * std::ptrdiff_t{t});
  }
  TStrip& Strip(std::int32_t i) const { return CurrentMesh->Strips.get()[i]; }

  // The first vertex of triangle n that is neither a nor b, or -1.
  std::int32_t OffEdgeVertex(std::int32_t n, std::int32_t a, std::int32_t b) const;
  // Sets the length of Strips to i + step and colours the new entries, three draws each.
  void GrowStrips(std::int32_t i, std::int32_t step);
  // The sink of the module's strips, the mesh's own records (builder.cpp).
  class TRecordSink;
  // BuildEveryStrip for method kMethod, whose calls the strip loop then holds inline.
  template <std::int32_t kMethod>
  void BuildEveryStripBy(TStripSink& sink);
  // Builds strip i, opened by sink, from the next start triangle until method kMethod ends
  // it, and closes it.
  template <std::int32_t kMethod>
  void BuildStrip(std::int32_t i, TStripSink& sink);
  // Asks the cache for what placing h reads: on a mesh in no particular order each of
  // these is a miss, and fetched together they overlap.
  void PrefetchPlacement(std::int32_t h) const;
  // Marks a placed, lowers the counts its slots name and moves those triangles' nodes; gives
  // a's neighbours with their lowered counts.
  TAround Place(std::int32_t a);
  // Edge slot k of triangle a as a strip crosses it into the neighbour H that Links names
  // there: the edge's ends E0 and E1, and W, the first vertex of H that is neither, or -1.
  // For a free H, W is OppositeVertex(a, k, E0, E1), read without Adjacency.
  struct TCrossing {
    std::int32_t E0, E1, H, W;
  };
  TCrossing Crossing(std::int32_t a, std::int32_t k) const;
  // Whether p, q and the crossing's W form its H, as the last three vertices of a strip
  // that crosses the edge without a swap. With exact, p, q and W must be H's vertices
  // exactly (FormsTriangle); without, H's entries need only be among them (SameTriangle).
  bool FormsAcross(const TCrossing& c, std::int32_t p, std::int32_t q, bool exact) const;
  // How the open strip goes on from the triangle tri across c, the crossing of its slot m:
  // not at all, by a plain append or after a swap vertex.
  enum class TJoin { kNone, kPlain, kSwap };
  TJoin JoinsStrip(TOpenStrip& strip, TCorners tri, std::int32_t m, const TCrossing& c);
  // Whether the free neighbour across slot k of a follows the open strip without a swap.
  bool PassesNoSwap(std::int32_t a, std::int32_t k, const TOpenStrip& strip) const;
  // The open strip, entry StripCount - 1 of Strips, as the methods read it.
  TOpenStrip OpenStripOfMesh() const;
  // The LNLN score of taking h, with Links restored afterwards.
  std::int32_t TrialScore(std::int32_t h);

  std::optional<std::uint64_t> fixed_seed_;
};

// The small queries on triangles, asked for every strip vertex, are defined here so that
// the builder and the methods inline them.

inline bool TEngineCore::SameTriangle(std::int32_t t, std::int32_t x, std::int32_t y,
                                      std::int32_t z) const {
  const TCorners tri = Triangle(t);
  int matches = 0;
  for (int k = 0; k < 3; ++k) {
    const std::int32_t v = tri[k];
    matches += v == x || v == y || v == z;
  }
  return matches == 3;
}

inline bool TEngineCore::FormsTriangle(std::int32_t t, std::int32_t x, std::int32_t y,
                                       std::int32_t z) const {
  // SameTriangle alone would accept (v, v, w) for v, w and any third vertex: a strip would
  // then show a triangle the mesh does not hold.
  const TCorners tri = Triangle(t);
  const auto names = [&](std::int32_t v) { return tri[0] == v || tri[1] == v || tri[2] == v; };
  return SameTriangle(t, x, y, z) && names(x) && names(y) && names(z);
}

inline TEngineCore::TCrossing TEngineCore::Crossing(std::int32_t a, std::int32_t k) const {
  const TCorners tri = Triangle(a);
  const std::int32_t e0 = tri[k];
  const std::int32_t e1 = tri[kNextSlot[k]];
  const std::int32_t h = Build.Links[a].Neighbors[k];
  return TCrossing{e0, e1, h, OffEdgeVertex(h, e0, e1)};
}

inline bool TEngineCore::FormsAcross(const TCrossing& c, std::int32_t p, std::int32_t q,
                                     bool exact) const {
  // H names both ends of the edge and W besides; when the ends differ those are its three
  // distinct corners, and W with p and q forms H exactly when p and q are the two ends.
  if (c.E0 != c.E1) return AreEnds(p, q, c.E0, c.E1);
  return exact ? FormsTriangle(c.H, c.W, p, q) : SameTriangle(c.H, c.W, p, q);
}

inline std::int32_t TEngineCore::OffEdgeVertex(std::int32_t n, std::int32_t a,
                                               std::int32_t b) const {
  const TCorners across = Triangle(n);
  for (int j = 0; j < 3; ++j) {
    if (across[j] != a && across[j] != b) return across[j];
  }
  return -1;
}

}  // namespace lintavor
