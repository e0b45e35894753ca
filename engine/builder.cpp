// The strip builder: the engine entry, the checks that keep a run within what the tables can
// hold, the greedy growth of strips, and the append of strip vertices with swap vertices.
#include <algorithm>
#include <stdexcept>

#include "engine/Lintavor_main.h"
#include "engine/select_next.h"
#include "engine/workers.h"
#include "mesh/size_refusal.h"

namespace lintavor {
namespace {

// The Sentinel starts at UsedMark and is lowered up to three times per placed triangle; it
// must stay at kFreeLimit or above to read as taken.
static_assert(kMaxTriangleCount == (UsedMark - kFreeLimit) / 3);

// The start triangle's entries in strip order for the method's first answer m (-1 to 2),
// at row m + 1: (m + 2) mod 3, (m + 3) mod 3, then the pending (m + 1) mod 3, without a
// division per strip.
constexpr std::int32_t kStartOrder[4][3] = {{1, 2, 0}, {2, 0, 1}, {0, 1, 2}, {1, 2, 0}};
constexpr bool StartOrderHolds() {
  for (std::int32_t m = -1; m < 3; ++m) {
    const std::int32_t* order = kStartOrder[m + 1];
    if (order[0] != (m + 2) % 3 || order[1] != (m + 3) % 3 || order[2] != (m + 1) % 3) {
      return false;
    }
  }
  return true;
}
static_assert(StartOrderHolds());

// The index check reads each triangle once and does little else, so a worker takes more.
constexpr std::int64_t kMinCheckPart = std::int64_t{1} << 17;

// Refuses a run with a method, a count or a vertex index the builder cannot take safely,
// before anything changes; record_triangles, when set, is how many triangles the record
// holds, which the count must not exceed.
void CheckRun(TTriangleSpan triangles, std::int32_t method, const std::int32_t* record_triangles,
              TWorkers& workers) {
  if (method < 0 || method >= kMethodCount) {
    throw std::range_error("stripification method out of range");
  }
  const std::int32_t vertex_count = triangles.VertexCount;
  const std::int32_t triangle_count = triangles.TriangleCount;
  if (vertex_count < 0 || triangle_count < 0) {
    throw std::range_error("negative vertex or triangle count");
  }
  if (triangle_count > kMaxTriangleCount) throw TSizeRefusal("too many triangles");
  if (record_triangles != nullptr && triangle_count > *record_triangles) {
    throw std::range_error("triangle count exceeds the triangles held");
  }
  // As unsigned, a negative index lies above every count.
  const auto limit = static_cast<std::uint32_t>(vertex_count);
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinCheckPart);
  std::uint32_t outside[kMaxParts] = {};
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(triangle_count, p, parts);
    const std::int32_t* corners = triangles.At(static_cast<std::int32_t>(s.First));
    const std::int32_t* const end = triangles.At(static_cast<std::int32_t>(s.Last));
    // Without an early exit and in 32 bits, so that the loop vectorises.
    std::uint32_t any = 0;
    for (; corners < end; ++corners) {
      any |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(*corners) >= limit);
    }
    outside[p] = any;
  });
  if (std::find(outside, outside + parts, 1u) != outside + parts) {
    throw std::range_error("vertex index out of range");
  }
}

void ZeroOpenStripTail(const TTriStrips& mesh) {
  // A failure leaves the open strip's list longer than its count, and the lists are grown
  // unfilled, so the entries past the count are zeroed for the host. The list is the
  // builder's own: every strip starts from a new, empty entry of Strips.
  const std::int32_t open = mesh.StripCount - 1;
  if (open < 0) return;
  const TStrip& strip = mesh.Strips.get()[open];
  const AVertexIndex vertices = strip.Vertices;
  const std::int32_t count = strip.Count;
  const std::int32_t length = Length(vertices);
  if (length <= count) return;
  std::fill(vertices + count, vertices + length, 0);
}

}  // namespace

std::int32_t VertexStep(std::int32_t triangle_count) { return std::max(triangle_count / 100, 100); }

std::int32_t StripStep(std::int32_t triangle_count) { return std::max(triangle_count / 5000, 100); }

void TEngineCore::MakeStrips(TTriStrips* mesh, std::int32_t method) {
  TWorkers workers(Workers());
  MakeStrips(mesh, method, workers);
}

void TEngineCore::MakeStrips(TTriStrips* mesh, std::int32_t method, TWorkers& workers) {
  // One set of workers for every phase of the run.
  const TWorkersScope scope(CallWorkers, workers);
  // A record's count may exceed what its array holds: only the array's length is read
  // before the check.
  const std::int32_t held = Length(mesh->Triangles.get());
  CheckRun(SpanOf(mesh->Triangles, mesh->TriangleCount, mesh->VertexCount), method, &held, workers);
  UseMesh(mesh);
  BuildAdjacency();
  BuildStrips(method);
}

void TEngineCore::MakeStrips(TTriangleSpan triangles, std::int32_t method, TStripSink& sink,
                             TWorkers& workers) {
  const TWorkersScope scope(CallWorkers, workers);
  CheckRun(triangles, method, nullptr, workers);
  // No record: the builder writes one only through the record sink, which this run does
  // not use.
  CurrentMesh = nullptr;
  Input = triangles;
  // A call over a span takes its tables afresh, where the module's runs keep theirs: the
  // lists held in batches spare it two thirds of their fresh pages.
  BuildAdjacency(TListHolding::kBatches);
  SetUpBuild(method);
  workers.Dismiss();
  BuildEveryStrip(sink);
}

int TEngineCore::Workers() const {
  return Threads >= 1 ? std::min(Threads, kMaxParts) : ThreadBudget();
}

void TEngineCore::ReleaseTables() noexcept {
  Buckets.Release();
  Drop(Build.Links);
  Renumbering.Release();
  Build.Corners = nullptr;
  Adjacency.Release();
  Incidence.Release();
}

void TEngineCore::BuildStrips(std::int32_t method) {
  SetUpBuild(method);
  // The strip building is sequential: the run's workers end meanwhile instead of at its
  // return.
  if (CallWorkers != nullptr) CallWorkers->Dismiss();
  BuildEveryStrip();
}

void TEngineCore::SetUpBuild(std::int32_t method) {
  Build.Method = method;
  Build.Random.Seed(fixed_seed_ ? *fixed_seed_ : ClockSeed());
  Build.RemainingCount = Input.TriangleCount;
  const TWorkersScope workers(CallWorkers, Workers());
  Build.Corners = Input.Corners;
  if (!Renumbering.PoorLocality(Adjacency.Table(), Input.TriangleCount, workers.Get())) {
    InitLinks();
    FillBuckets();
    return;
  }
  Renumbering.FillRenumber(Input, Adjacency.Table(), workers.Get());
  InitLinks();
  // Adjacency is not read again in this run, and the next one makes it anew: released
  // here, it leaves room for the buckets and the corners' copy.
  Adjacency.Release();
  FillBuckets();
  Renumbering.FillCornerCopy(Input, workers.Get());
  Build.Corners = Renumbering.CornerCopyTable();
  Renumbering.ReleaseRenumber();
}

// The module's strips: entries of the mesh's Strips, which grows by StripStep entries at a
// time, each coloured as it is added; each strip's list starts at VertexStep entries and is
// cut to its count when the strip ends. StripCount counts the open strip.
class TEngineCore::TRecordSink final : public TStripSink {
 public:
  explicit TRecordSink(TEngineCore& engine)
      : engine_(engine),
        vertex_step_(VertexStep(engine.CurrentMesh->TriangleCount)),
        strip_step_(StripStep(engine.CurrentMesh->TriangleCount)) {}

  TOpenStrip Open(std::int32_t i, TRandom&) override {
    if (i % strip_step_ == 0) engine_.GrowStrips(i, strip_step_);
    engine_.CurrentMesh->StripCount = i + 1;
    TStrip& entry = engine_.Strip(i);
    entry.Count = 0;
    SetLengthForOverwrite(entry.Vertices, vertex_step_);
    return OpenStrip(entry, TVertexGrowth{vertex_step_, vertex_step_});
  }

  void Close(TOpenStrip& strip) override {
    strip.Entry->Count = strip.Count;
    SetLength(strip.Entry->Vertices, strip.Count);
  }

 private:
  TEngineCore& engine_;
  const std::int32_t vertex_step_;
  const std::int32_t strip_step_;
};

void TEngineCore::BuildEveryStrip() {
  CurrentMesh->StripCount = 0;
  TRecordSink sink(*this);
  try {
    BuildEveryStrip(sink);
  } catch (...) {
    ZeroOpenStripTail(*CurrentMesh);
    throw;
  }
}

void TEngineCore::BuildEveryStrip(TStripSink& sink) {
  // The method is taken once per run; each has its own strip loop.
  switch (Build.Method) {
    case kRN:
      return BuildEveryStripBy<kRN>(sink);
    case kLNRN:
      return BuildEveryStripBy<kLNRN>(sink);
    case kLS:
      return BuildEveryStripBy<kLS>(sink);
    case kLNLN:
      return BuildEveryStripBy<kLNLN>(sink);
    case kLNLS:
      return BuildEveryStripBy<kLNLS>(sink);
    default:
      throw std::range_error("stripification method out of range");
  }
}

template <std::int32_t kMethod>
void TEngineCore::BuildEveryStripBy(TStripSink& sink) {
  for (std::int32_t i = 0; Build.RemainingCount > 0; ++i) BuildStrip<kMethod>(i, sink);
  // Links' array goes back to Adjacency, where the next run of the same size fills it
  // without asking the heap for fresh pages.
  Adjacency.TakeBack(Build.Links);
  Drop(Build.Links);
  Buckets.ReleaseTails();
  Build.Corners = Input.Corners;
  Renumbering.ReleaseCornerCopy();
}

void TEngineCore::GrowStrips(std::int32_t i, std::int32_t step) {
  SetLength(CurrentMesh->Strips, static_cast<std::int64_t>(i) + step);
  for (std::int32_t e = i; e < i + step; ++e) {
    TStrip& strip = Strip(e);
    for (int c = 0; c < 3; ++c) strip.Color[c] = DrawColorComponent(Build.Random);
  }
}

TOpenStrip TEngineCore::OpenStrip(TStrip& entry, TVertexGrowth growth) {
  TOpenStrip strip{&entry, entry.Vertices, entry.Count, 0, 0, 0, growth};
  const std::int32_t n = strip.Count;
  if (n >= 3) strip.X = strip.Vertices[n - 3];
  if (n >= 2) {
    strip.Y = strip.Vertices[n - 2];
    strip.Z = strip.Vertices[n - 1];
  }
  return strip;
}

// Flattened: every step of a strip is a handful of small calls made once per triangle.
template <std::int32_t kMethod>
[[gnu::flatten]] void TEngineCore::BuildStrip(std::int32_t i, TStripSink& sink) {
  TOpenStrip strip = sink.Open(i, Build.Random);
  std::int32_t a = Buckets.FindStripStart();
  // The first answer only orients the start: slot m's edge becomes the strip's last edge.
  std::int32_t m = Select<kMethod>(a, Around(a), strip);
  const TCorners start = Triangle(a);
  const std::int32_t* order = kStartOrder[m + 1];
  strip.Y = start[order[0]];
  strip.Z = start[order[1]];
  strip.Vertices[0] = strip.Y;
  strip.Vertices[1] = strip.Z;
  strip.Count = 2;
  // The start's three corners form it, so its last vertex needs no swap.
  std::int32_t pending = start[order[2]];
  bool swap = false;
  // The loop tests a once: every triangle it moves on to was found free just before.
  if (IsFree(a)) {
    for (;;) {
      AddStripVertex(strip, pending, swap);
      const TAround around = Place(a);
      m = Select<kMethod>(a, around, strip);
      if (m < 0) break;
      const std::int32_t h = Build.Links[a].Neighbors[m];
      if (!IsFree(h)) break;
      PrefetchPlacement(h);
      const TCrossing crossing = Crossing(a, m);
      const TJoin join = JoinsStrip(strip, Triangle(a), m, crossing);
      if (join == TJoin::kNone) break;
      pending = crossing.W;
      swap = join == TJoin::kSwap;
      a = h;
    }
  }
  sink.Close(strip);
}

void TEngineCore::PrefetchPlacement(std::int32_t h) const {
  __builtin_prefetch(Build.Corners + 3 * std::ptrdiff_t{h});
  const TBucketNode* const nodes = Buckets.Nodes();
  __builtin_prefetch(&nodes[h]);
  for (int k = 0; k < 3; ++k) {
    const std::int32_t g = Build.Links[h].Neighbors[k];
    __builtin_prefetch(&Build.Links[g]);
    // The next step reads the corners of the neighbour it moves on to. The Sentinel's node
    // and corners lie one past their tables' ends, which a prefetch may name.
    __builtin_prefetch(nodes + g);
    __builtin_prefetch(Build.Corners + 3 * std::ptrdiff_t{g});
  }
}

TAround TEngineCore::Place(std::int32_t a) {
  TNeighbor& placed = Build.Links[a];
  placed.FreeCount = UsedMark;
  Buckets.MoveToBucket(a, kPlacedBucket);
  --Build.RemainingCount;
  // Read once: the counts lowered below may share storage with the entries as far as the
  // compiler knows. The counts are read after all three are lowered, since one triangle
  // may fill two slots.
  const std::int32_t n0 = placed.Neighbors[0];
  const std::int32_t n1 = placed.Neighbors[1];
  const std::int32_t n2 = placed.Neighbors[2];
  --Build.Links[n0].FreeCount;
  --Build.Links[n1].FreeCount;
  --Build.Links[n2].FreeCount;
  const std::int32_t c0 = Build.Links[n0].FreeCount;
  const std::int32_t c1 = Build.Links[n1].FreeCount;
  const std::int32_t c2 = Build.Links[n2].FreeCount;
  // A lowered count is below 3, or far above 4 for the Sentinel and placed triangles: a
  // neighbour moves exactly when its count names a bucket of free triangles.
  const auto move = [this](std::int32_t n, std::int32_t c) {
    if (static_cast<std::uint32_t>(c) >= static_cast<std::uint32_t>(kPlacedBucket)) return;
    Buckets.UnlinkNode(n);
    Buckets.LinkFirst(n, c);
  };
  move(n0, c0);
  move(n1, c1);
  move(n2, c2);
  return TAround{{n0, n1, n2}, {c0, c1, c2}};
}

TEngineCore::TJoin TEngineCore::JoinsStrip(TOpenStrip& strip, TCorners tri, std::int32_t m,
                                           const TCrossing& c) {
  // The strip goes on into H only if its newest three vertices will form H: after the plain
  // append (z, y side), after the swap (z, x side), or after turning a lone start triangle
  // so that the crossed edge becomes its last edge. Otherwise H waits for a later strip.
  // The test is exact, stricter than the no-swap test of the methods: a strip must show H
  // itself, and SameTriangle alone would take (v, v, w) for H = (v, w, u). The methods only
  // prefer a slot by their test, and their choices are kept as they are.
  if (c.W < 0) return TJoin::kNone;
  if (FormsAcross(c, strip.Z, strip.Y, true)) return TJoin::kPlain;
  if (FormsAcross(c, strip.Z, strip.X, true)) return TJoin::kSwap;
  if (strip.Count == 3 && FormsAcross(c, c.E1, c.E0, true)) {
    strip.X = tri[kNextSlot[kNextSlot[m]]];
    strip.Y = c.E0;
    strip.Z = c.E1;
    strip.Vertices[0] = strip.X;
    strip.Vertices[1] = strip.Y;
    strip.Vertices[2] = strip.Z;
    return TJoin::kPlain;
  }
  return TJoin::kNone;
}

void TEngineCore::AddStripVertex(TOpenStrip& strip, std::int32_t v, bool swap) {
  const std::int32_t n = strip.Count;
  // Room is made just before the entry at Growth.Next is written, for the rest of the mesh
  // at once: a strip holds at most two vertices per triangle plus one. The entry's Count
  // is the strip's when the list grows, so that a failure there leaves it right.
  const auto make_room = [&](std::int32_t index) {
    if (index == strip.Growth.Next) [[unlikely]] {
      strip.Entry->Count = index;
      SetLengthForOverwrite(strip.Entry->Vertices,
                            static_cast<std::int64_t>(index) + Input.TriangleCount);
      strip.Vertices = strip.Entry->Vertices;
      strip.Growth.Next += strip.Growth.Step;
    }
  };
  if (!swap) {
    make_room(n);
    strip.Vertices[n] = v;
    strip.Count = n + 1;
    strip.X = strip.Y;
    strip.Y = strip.Z;
    strip.Z = v;
    return;
  }
  // Swap: the tail x, y, z becomes x, y, x, z, v, whose last three form the triangle across
  // edge x-z.
  make_room(n);
  strip.Vertices[n] = strip.Z;
  strip.Vertices[n - 1] = strip.X;
  strip.Count = n + 1;
  make_room(n + 1);
  strip.Vertices[n + 1] = v;
  strip.Count = n + 2;
  strip.Y = strip.Z;
  strip.Z = v;
}

}  // namespace lintavor
