// The strip builder: the engine entry, the checks that keep a run within what the tables can
// hold, the greedy growth of strips, and the append of strip vertices with swap vertices.
#include <algorithm>
#include <stdexcept>

#include "engine/Lintavor_main.h"

namespace lintavor {
namespace {

// Refuses a run the builder cannot carry out safely, before anything changes.
void CheckRun(const TTriStrips& mesh, std::int32_t method) {
  if (method < 0 || method >= kMethodCount) {
    throw std::range_error("stripification method out of range");
  }
  const std::int32_t vertex_count = mesh.VertexCount;
  const std::int32_t triangle_count = mesh.TriangleCount;
  if (vertex_count < 0 || triangle_count < 0) {
    throw std::range_error("negative vertex or triangle count");
  }
  if (triangle_count > kMaxTriangleCount) throw std::range_error("too many triangles");
  const TTriangle* triangles = mesh.Triangles;
  if (triangle_count > Length(triangles)) {
    throw std::range_error("triangle count exceeds the triangles held");
  }
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    for (int k = 0; k < 3; ++k) {
      if (triangles[t][k] < 0 || triangles[t][k] >= vertex_count) {
        throw std::range_error("vertex index out of range");
      }
    }
  }
}

void ZeroOpenStripTail(const TTriStrips& mesh) {
  // A failure leaves the open strip's list longer than its count, and the lists are grown
  // unfilled, so the entries past the count are zeroed for the host. A list still shared
  // (its first resize failed) is another holder's data and is left alone.
  const std::int32_t open = mesh.StripCount - 1;
  if (open < 0) return;
  const TStrip& strip = mesh.Strips.get()[open];
  const AVertexIndex vertices = strip.Vertices;
  const std::int32_t count = strip.Count;
  const std::int32_t length = Length(vertices);
  if (length <= count || RefCountOf(vertices) > 1) return;
  std::fill(vertices + count, vertices + length, 0);
}

}  // namespace

std::int32_t VertexStep(std::int32_t triangle_count) { return std::max(triangle_count / 100, 100); }

std::int32_t StripStep(std::int32_t triangle_count) { return std::max(triangle_count / 5000, 100); }

void TEngine::MakeStrips(TTriStrips* mesh, std::int32_t method) {
  CheckRun(*mesh, method);
  CurrentMesh = mesh;
  BuildAdjacency();
  BuildStrips(method);
}

void TEngine::ReleaseTables() {
  Drop(BucketNodes);
  Drop(Links);
  Drop(Adjacency);
  Drop(Incidence.Items);
  Drop(Incidence.Start);
  Drop(Incidence.Named);
}

void TEngine::BuildStrips(std::int32_t method) {
  SelectNext = kMethods[method];
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  const std::int32_t vertex_step = VertexStep(triangle_count);
  const std::int32_t strip_step = StripStep(triangle_count);
  Random.Seed(fixed_seed_ ? *fixed_seed_ : ClockSeed());
  RemainingCount = triangle_count;
  InitLinks();
  FillBuckets();
  CurrentMesh->StripCount = 0;
  try {
    for (std::int32_t i = 0; RemainingCount > 0; ++i) {
      if (i % strip_step == 0) GrowStrips(i, strip_step);
      CurrentMesh->StripCount = i + 1;
      BuildStrip(i, vertex_step);
    }
  } catch (...) {
    ZeroOpenStripTail(*CurrentMesh);
    throw;
  }
  Drop(Links);
}

void TEngine::GrowStrips(std::int32_t i, std::int32_t step) {
  SetLength(CurrentMesh->Strips, static_cast<std::int64_t>(i) + step);
  for (std::int32_t e = i; e < i + step; ++e) {
    TStrip& strip = Strip(e);
    for (int c = 0; c < 3; ++c) {
      strip.Color[c] = static_cast<float>(Random.Next() / 3 + 0.5);
    }
  }
}

void TEngine::BuildStrip(std::int32_t i, std::int32_t vertex_step) {
  TStrip& strip = Strip(i);
  std::int32_t a = FindStripStart();
  strip.Count = 0;
  SetLengthForOverwrite(strip.Vertices, vertex_step);
  // The first answer only orients the start: slot m's edge becomes the strip's last edge.
  std::int32_t m = (this->*SelectNext)(a);
  const TTriangle& start = Triangle(a);
  const AVertexIndex vertices = strip.Vertices;
  vertices[0] = start[(m + 2) % 3];
  vertices[1] = start[(m + 3) % 3];
  strip.Count = 2;
  std::int32_t pending = start[(m + 1) % 3];
  while (IsFree(a)) {
    AddStripVertex(a, i, pending, vertex_step);
    Place(a);
    m = (this->*SelectNext)(a);
    if (m < 0) break;
    const std::int32_t h = Links[a].Neighbors[m];
    if (!IsFree(h)) break;
    PrefetchPlacement(h);
    // OppositeVertex(a, m, ...) without reading Adjacency: a free h is Adjacency's neighbour.
    const TTriangle& tri = Triangle(a);
    const std::int32_t w = OffEdgeVertex(h, tri[m], tri[(m + 1) % 3]);
    if (!JoinsStrip(a, m, h, w, i)) break;
    pending = w;
    a = h;
  }
  SetLength(strip.Vertices, strip.Count.get());
}

void TEngine::PrefetchPlacement(std::int32_t h) const {
  __builtin_prefetch(&Triangle(h));
  __builtin_prefetch(&BucketNodes[h]);
  for (int k = 0; k < 3; ++k) {
    const std::int32_t g = Links[h].Neighbors[k];
    __builtin_prefetch(&Links[g]);
    if (g != Sentinel) __builtin_prefetch(&BucketNodes[g]);
  }
}

void TEngine::Place(std::int32_t a) {
  Links[a].FreeCount = UsedMark;
  MoveToBucket(a, kPlacedBucket);
  --RemainingCount;
  const std::int32_t* n = Links[a].Neighbors;
  for (int k = 0; k < 3; ++k) --Links[n[k]].FreeCount;
  for (int k = 0; k < 3; ++k) MoveToBucket(n[k], Links[n[k]].FreeCount);
}

bool TEngine::JoinsStrip(std::int32_t a, std::int32_t m, std::int32_t h, std::int32_t w,
                         std::int32_t i) {
  // The strip goes on into h only if its newest three vertices will form h: after the plain
  // append (z, y side), after the swap (z, x side), or after turning a lone start triangle
  // so that slot m becomes its last edge. Otherwise h waits for a later strip.
  if (w < 0) return false;
  TStrip& strip = Strip(i);
  const std::int32_t n = strip.Count;
  const AVertexIndex vertices = strip.Vertices;
  const std::int32_t x = vertices[n - 3];
  const std::int32_t y = vertices[n - 2];
  const std::int32_t z = vertices[n - 1];
  if (FormsTriangle(h, w, z, y) || FormsTriangle(h, w, z, x)) return true;
  const TTriangle& tri = Triangle(a);
  if (n == 3 && FormsTriangle(h, w, tri[(m + 1) % 3], tri[m])) {
    vertices[0] = tri[(m + 2) % 3];
    vertices[1] = tri[m];
    vertices[2] = tri[(m + 1) % 3];
    return true;
  }
  return false;
}

void TEngine::AddStripVertex(std::int32_t t, std::int32_t i, std::int32_t v, std::int32_t step) {
  TStrip& strip = Strip(i);
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  const std::int32_t n = strip.Count;
  const std::int32_t z = strip.Vertices.get()[n - 1];
  const std::int32_t y = strip.Vertices.get()[n - 2];
  // Room is made just before an entry at a multiple of step is written, for the rest of the
  // mesh at once: a strip holds at most two vertices per triangle plus one.
  const auto make_room = [&](std::int32_t index) {
    if (index % step == 0) {
      SetLengthForOverwrite(strip.Vertices, static_cast<std::int64_t>(index) + triangle_count);
    }
  };
  if (FormsTriangle(t, v, z, y)) {
    make_room(n);
    strip.Vertices.get()[n] = v;
    strip.Count = n + 1;
    return;
  }
  // Swap: the tail x, y, z becomes x, y, x, z, v, whose last three form t across edge x-z.
  const std::int32_t x = strip.Vertices.get()[n - 3];
  make_room(n);
  strip.Vertices.get()[n] = z;
  strip.Vertices.get()[n - 1] = x;
  strip.Count = n + 1;
  make_room(n + 1);
  strip.Vertices.get()[n + 1] = v;
  strip.Count = n + 2;
}

}  // namespace lintavor
