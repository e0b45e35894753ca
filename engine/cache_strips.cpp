#include "engine/cache_strips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

// Why bands: a strip of L triangles brings in about L / 2 new vertices when one side of it
// runs along the strip before, all L + 2 when it runs through fresh triangles. The next strip,
// running back along it, reaches the vertices this strip loaded first only after its own new
// ones; a cache of C entries keeps them when a strip stays well below C triangles. On a
// regular grid C - 2 triangles (7 quads for 16 entries, 15 for 32) gives the fewest
// transforms when each strip starts where the scores below put it; longer strips evict
// their start before the neighbour needs it, shorter ones pay more seams and more new
// vertices per triangle at the band's edges.
//
// Where a strip starts matters as much as how it runs: each strip starts at the free
// triangle whose corners score best, a corner scoring for how recently it was loaded (still
// cached for the next strip) and for how few free triangles it has left (a vertex about to be
// finished is worth finishing now, before it is evicted and loaded again). The scores follow
// the reasoning of vertex cache optimisers that order triangles one at a time; here they
// only choose starts, the strips still run as bands.
//
// The cache is simulated as meshoptimizer's analyser counts it: a vertex is loaded when it
// is not among the last cache_size loaded ones.

namespace lintavor {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// What a strip reads of a triangle when it steps there, in one record: the strips follow
// neighbours in the mesh's order, which on a scan is no order in space, so each step costs a
// miss per array it reads. With each neighbour's far corner kept here, a look across an edge
// reads only this record and the used bits (a bit per triangle, which stay cached).
struct TTriangleRecord {
  std::uint32_t corners[3];
  std::uint32_t across[3];    // per edge the neighbour a strip can go on to, or kNone
  std::uint32_t opposite[3];  // per edge that neighbour's corner off the edge
};
static_assert(sizeof(TTriangleRecord) == 36, "a triangle record is nine words");

// What a start's score reads of a vertex, together.
struct TVertexRecord {
  std::uint32_t live;   // free triangles
  std::uint32_t stamp;  // the load count when it was last loaded
};
static_assert(sizeof(TVertexRecord) == 8, "a vertex record is two words");

// Vertex ids are used as they are while the vertex arrays stay within a few entries per
// index; beyond that the ids are renumbered densely first.
bool KeepsVertexIds(std::size_t index_count, std::size_t vertex_count) {
  return vertex_count <= 2 * index_count + 64;
}

// The scratch memory, carved in one place.
struct TLayout {
  std::uint64_t local = 0, sorted = 0, first = 0, list = 0, after = 0, before = 0, vertex = 0,
                stack = 0, used = 0, triangle = 0, total = 0;
};

TLayout Layout(std::size_t index_count, std::size_t vertex_count) {
  const std::uint64_t corners = index_count;
  const std::uint64_t triangles = index_count / 3;
  const bool dense = KeepsVertexIds(index_count, vertex_count);
  const std::uint64_t vertices = dense ? vertex_count : corners;
  TLayout l;
  std::uint64_t at = 0;
  auto take = [&at](std::uint64_t words) {
    const std::uint64_t start = at;
    at += 4 * words;
    return start;
  };
  l.local = take(dense ? 0 : corners);
  l.sorted = take(dense ? 0 : corners);
  l.first = take(vertices + 1);
  l.list = take(corners);
  l.after = take(corners);
  l.before = take(corners);
  l.vertex = take(2 * vertices);
  l.stack = take(corners);
  l.used = take(triangles / 32 + 1);
  l.triangle = take(9 * triangles);
  l.total = at;
  return l;
}

// Renumbers the corners densely into local (sorted is working space); returns the number of
// distinct vertices.
std::uint32_t RenumberVertices(std::uint32_t* local, std::uint32_t* sorted,
                               const std::uint32_t* indices, std::size_t index_count) {
  std::copy(indices, indices + index_count, sorted);
  std::sort(sorted, sorted + index_count);
  std::uint32_t* end = std::unique(sorted, sorted + index_count);
  for (std::size_t i = 0; i < index_count; ++i) {
    local[i] = static_cast<std::uint32_t>(std::lower_bound(sorted, end, indices[i]) - sorted);
  }
  return static_cast<std::uint32_t>(end - sorted);
}

bool IsDegenerate(const std::uint32_t* c) { return c[0] == c[1] || c[1] == c[2] || c[0] == c[2]; }

// Asks for the cache line at p ahead of its use, where the compiler offers it; elsewhere the
// read simply waits.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// The strips of one call, grown over the scratch arrays.
class TGrower {
 public:
  TGrower(const std::uint32_t* corners, std::uint32_t triangle_count, std::uint32_t vertex_count,
          const std::uint32_t* original, unsigned cache_size, const TLayout& l,
          unsigned char* scratch)
      : original_(original),
        triangle_count_(triangle_count),
        cache_size_(cache_size),
        longest_(cache_size > 4 ? cache_size - 2 : 2),
        most_loaded_(cache_size / 2 + 1),
        first_(reinterpret_cast<std::uint32_t*>(scratch + l.first)),
        list_(reinterpret_cast<std::uint32_t*>(scratch + l.list)),
        after_(reinterpret_cast<std::uint32_t*>(scratch + l.after)),
        before_(reinterpret_cast<std::uint32_t*>(scratch + l.before)),
        vertex_(reinterpret_cast<TVertexRecord*>(scratch + l.vertex)),
        stack_(reinterpret_cast<std::uint32_t*>(scratch + l.stack)),
        used_(reinterpret_cast<std::uint32_t*>(scratch + l.used)),
        triangle_(reinterpret_cast<TTriangleRecord*>(scratch + l.triangle)),
        time_(cache_size + 1) {
    FillTriangleRecords(corners);
    BuildVertexTriangles(vertex_count);
    FindNeighbours(vertex_count);
    for (std::uint32_t v = 0; v < vertex_count; ++v) vertex_[v].stamp = 0;
    std::fill(ring_, ring_ + kMaxCacheSize, kNone);
    BuildScores();
  }

  std::size_t Write(std::uint32_t* destination, TStripForm form, std::uint32_t restart_index) {
    out_ = destination;
    written_ = 0;
    for (std::uint32_t start = PickStart(); start != kNone; start = PickStart()) {
      start = DeadEndBeside(start);
      const bool seam = written_ > 0;
      if (seam) {
        // A restart index, or the last index again and the next strip's first twice, so
        // that all four triangles across the seam have a repeated corner.
        Emit(form == TStripForm::kRestart ? restart_index : out_[written_ - 1]);
      }
      const bool joined = form == TStripForm::kJoined;
      const std::size_t parity = joined ? (written_ + seam) % 2 : 0;
      GrowStrip(start, parity, joined && seam);
    }
    return written_;
  }

 private:
  // A way on from the strip: the free triangle across its newest edge and its new vertex.
  struct TExit {
    std::uint32_t triangle = kNone, vertex = kNone;
    bool hit = false;  // the new vertex is cached
  };

  const std::uint32_t* Corners(std::uint32_t t) const { return triangle_[t].corners; }

  // The records with no neighbours yet; those with a repeated corner are used from the start.
  void FillTriangleRecords(const std::uint32_t* corners) {
    std::fill(used_, used_ + triangle_count_ / 32 + 1, 0u);
    for (std::uint32_t t = 0; t < triangle_count_; ++t) {
      TTriangleRecord* r = new (&triangle_[t]) TTriangleRecord;
      for (int k = 0; k < 3; ++k) {
        r->corners[k] = corners[3 * std::size_t{t} + k];
        r->across[k] = kNone;
        r->opposite[k] = kNone;
      }
      if (IsDegenerate(r->corners)) SetUsed(t);
    }
  }

  bool Used(std::uint32_t t) const { return (used_[t / 32] >> (t % 32)) & 1u; }
  void SetUsed(std::uint32_t t) { used_[t / 32] |= 1u << (t % 32); }

  // Each vertex's triangles in the mesh's order, without those with a repeated corner,
  // which are marked used from the start.
  void BuildVertexTriangles(std::uint32_t vertex_count) {
    std::fill(first_, first_ + vertex_count + 1, 0u);
    for (std::uint32_t t = 0; t < triangle_count_; ++t) {
      if (Used(t)) continue;
      const std::uint32_t* c = Corners(t);
      for (int k = 0; k < 3; ++k) ++first_[c[k] + 1];
    }
    for (std::uint32_t v = 0; v < vertex_count; ++v) {
      vertex_[v].live = first_[v + 1];
      first_[v + 1] += first_[v];
    }
    // Filled back to front, each vertex's triangles end up in the mesh's order; beside each,
    // the corners after and before the vertex, so that the neighbours are found and the
    // starts scored without reading the triangles again.
    for (std::uint32_t t = triangle_count_; t-- > 0;) {
      if (Used(t)) continue;
      const std::uint32_t* c = Corners(t);
      for (int k = 0; k < 3; ++k) {
        const std::uint32_t i = first_[c[k] + 1] - vertex_[c[k]].live--;
        list_[i] = t;
        after_[i] = c[(k + 1) % 3];
        before_[i] = c[(k + 2) % 3];
      }
    }
    for (std::uint32_t v = 0; v < vertex_count; ++v) vertex_[v].live = first_[v + 1] - first_[v];
  }

  bool Cached(std::uint32_t v) const { return time_ - vertex_[v].stamp <= cache_size_; }

  // Draws v through the cache: loads it when it is not among the last cache_size loaded.
  void Touch(std::uint32_t v) {
    if (Cached(v)) return;
    vertex_[v].stamp = time_;
    ring_[time_ % cache_size_] = v;
    ++time_;
    stack_[stack_size_++] = v;
  }

  void Emit(std::uint32_t index) { out_[written_++] = index; }
  void EmitVertex(std::uint32_t local) {
    last_ = local;
    Emit(original_ == nullptr ? local : original_[local]);
  }

  void Take(std::uint32_t t) {
    SetUsed(t);
    const std::uint32_t* c = Corners(t);
    for (int k = 0; k < 3; ++k) --vertex_[c[k]].live;
  }

  static bool HasEdge(const std::uint32_t* c, std::uint32_t from, std::uint32_t to) {
    return (c[0] == from && c[1] == to) || (c[1] == from && c[2] == to) ||
           (c[2] == from && c[0] == to);
  }

  static std::uint32_t Opposite(const std::uint32_t* c, std::uint32_t a, std::uint32_t b) {
    for (int k = 0; k < 3; ++k) {
      if (c[k] != a && c[k] != b) return c[k];
    }
    return c[0];
  }

  // Across each edge the first triangle in the mesh's order wound the other way along it:
  // the one a strip can go on to with both windings kept. Around each vertex v, t's edge
  // from v to its next corner n meets the triangles whose corner before v is n; the corner
  // after v in that triangle is its corner off the edge.
  void FindNeighbours(std::uint32_t vertex_count) {
    const std::uint32_t entries = first_[vertex_count];
    for (std::uint32_t v = 0; v < vertex_count; ++v) {
      for (std::uint32_t i = first_[v]; i < first_[v + 1]; ++i) {
        // The records are written in no order in memory: fetched some entries ahead.
        if (entries - i > kPrefetchAhead) Prefetch(&triangle_[list_[i + kPrefetchAhead]]);
        const std::uint32_t next = after_[i];
        for (std::uint32_t j = first_[v]; j < first_[v + 1]; ++j) {
          if (before_[j] == next) {
            TTriangleRecord& r = triangle_[list_[i]];
            const int k = r.corners[0] == v ? 0 : r.corners[1] == v ? 1 : 2;
            r.across[k] = list_[j];
            r.opposite[k] = after_[j];
            break;
          }
        }
      }
    }
  }

  // The free neighbour across edge k of t (corners k and k + 1), or none.
  std::uint32_t FreeAcross(std::uint32_t t, int k) const {
    const std::uint32_t n = triangle_[t].across[k];
    return n != kNone && !Used(n) ? n : kNone;
  }

  // The index of t's edge between a and b.
  int EdgeOf(std::uint32_t t, std::uint32_t a, std::uint32_t b) const {
    const std::uint32_t* c = Corners(t);
    const std::uint32_t other = Opposite(c, a, b);
    return other == c[0] ? 1 : other == c[1] ? 2 : 0;
  }

  // How many of t's edges a free triangle a strip can go on to lies across: one wound the
  // other way along it.
  int FreeNeighbours(std::uint32_t t) const {
    int count = 0;
    for (int k = 0; k < 3; ++k) count += FreeAcross(t, k) != kNone;
    return count;
  }

  // The next strip's first triangle: the best scored one among those of the cached vertices;
  // else one beside the last strip; else one of the vertices loaded last; else the first free
  // one in the mesh's order.
  std::uint32_t PickStart() {
    const std::uint32_t scored = PickScored();
    if (scored != kNone) return scored;
    const std::uint32_t beside = PickBeside();
    if (beside != kNone) return beside;
    while (stack_size_ > 0) {
      const std::uint32_t v = stack_[--stack_size_];
      if (vertex_[v].live == 0) continue;
      for (std::uint32_t i = first_[v]; i < first_[v + 1]; ++i) {
        if (!Used(list_[i])) return list_[i];
      }
    }
    for (; cursor_ < triangle_count_; ++cursor_) {
      if (!Used(cursor_)) return cursor_;
    }
    return kNone;
  }

  // A free neighbour of t whose only free neighbour is t, or t: a strip started at t would
  // leave it alone, one started there takes both.
  std::uint32_t DeadEndBeside(std::uint32_t t) const {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t n = FreeAcross(t, k);
      if (n != kNone && FreeNeighbours(n) == 1) return n;
    }
    return t;
  }

  // A free triangle across a side of the last strip, nearest its end, where the next strip
  // can run back along it. The last triangle's free neighbours lie ahead of the strip, an
  // earlier one's only free neighbour beside it (its strip neighbours are taken).
  std::uint32_t PickBeside() const {
    if (strip_length_ == 0) return kNone;
    for (std::size_t i = strip_length_ - 1; i-- > 0;) {
      const std::uint32_t t = FreeNeighbourOf(strip_[i], kNone);
      if (t != kNone) return t;
    }
    return FreeNeighbourOf(strip_[strip_length_ - 1], ahead_);
  }

  // A free triangle across an edge of t other than skip, one with a cached new vertex first.
  std::uint32_t FreeNeighbourOf(std::uint32_t t, std::uint32_t skip) const {
    std::uint32_t best = kNone;
    bool best_hit = false;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t n = FreeAcross(t, k);
      if (n == kNone || n == skip) continue;
      const bool hit = Cached(triangle_[t].opposite[k]);
      if (best == kNone || (hit && !best_hit)) {
        best = n;
        best_hit = hit;
      }
    }
    return best;
  }

  // Scores in thousandths. A cached vertex: a fixed three quarters for the three loaded last
  // (the last triangle's corners, which a start beside it reuses alike), then falling off
  // with age as (1 - age share)^1.5, so that a vertex about to be evicted counts little. Any
  // vertex: 8 / sqrt(free triangles left), which makes finishing a vertex outweigh reaching
  // a recent one. Only IEEE-exact operations (sqrt, products, quotients), the same on every
  // platform.
  void BuildScores() {
    for (std::uint32_t age = 0; age < cache_size_; ++age) {
      if (age < 3) {
        age_score_[age] = 750;
        continue;
      }
      const double share = double(cache_size_ - age) / double(cache_size_ - 3);
      age_score_[age] = static_cast<int>(1000.0 * std::sqrt(share * share * share));
    }
    for (std::uint32_t live = 1; live < kScoredValences; ++live)
      valence_score_[live] = ValenceScore(live);
    valence_score_[0] = 0;
  }

  static int ValenceScore(std::uint32_t live) {
    return static_cast<int>(8000.0 / std::sqrt(static_cast<double>(live)));
  }

  int VertexScore(std::uint32_t v) const {
    const TVertexRecord r = vertex_[v];
    int score = r.live < kScoredValences ? valence_score_[r.live] : ValenceScore(r.live);
    if (time_ - r.stamp <= cache_size_) score += age_score_[time_ - 1 - r.stamp];
    return score;
  }

  // The free triangle of a cached vertex whose corners score most, less 0.3 for each free
  // neighbour (the less connected first, as the module's LN methods do); the first one at a
  // tie, the newest vertex's first.
  std::uint32_t PickScored() const {
    const std::uint32_t held = std::min<std::uint32_t>(cache_size_, time_ - cache_size_ - 1);
    std::uint32_t best = kNone;
    int best_score = std::numeric_limits<int>::min();
    for (std::uint32_t age = 0; age < held; ++age) {
      const std::uint32_t v = ring_[(time_ - 1 - age) % cache_size_];
      // Its free triangles only, and no further once all of them are seen: a vertex of
      // hundreds of triangles is met again at many starts.
      std::uint32_t left = vertex_[v].live;
      const int own = VertexScore(v);
      for (std::uint32_t i = first_[v]; left > 0 && i < first_[v + 1]; ++i) {
        const std::uint32_t t = list_[i];
        if (Used(t)) continue;
        --left;
        int score = own + VertexScore(after_[i]) + VertexScore(before_[i]);
        // The neighbours only lower a score: one already no better is not looked at further.
        if (score <= best_score) continue;
        score -= 300 * FreeNeighbours(t);
        if (score > best_score) {
          best_score = score;
          best = t;
        }
      }
    }
    return best;
  }

  // The way on from triangle t across its edge between p and q.
  TExit ExitAcross(std::uint32_t t, std::uint32_t p, std::uint32_t q) const {
    TExit e;
    const int k = EdgeOf(t, p, q);
    e.triangle = FreeAcross(t, k);
    if (e.triangle == kNone) return e;
    e.vertex = triangle_[t].opposite[k];
    // Both ways on are often looked along in turn: the second's record arrives meanwhile.
    Prefetch(&triangle_[e.triangle]);
    e.hit = Cached(e.vertex);
    return e;
  }

  // Whether a triangle entered with newest indices p, q goes on by a swap to
  // the neighbour across p, r rather than to the one across q, r: when the plain way is
  // closed, when the swap's neighbour would be left alone, or when its next two steps reach
  // more cached vertices. A swap costs an index; it is how a strip follows the cached side of
  // an irregular band.
  bool TakesSwap(std::uint32_t p, std::uint32_t q, std::uint32_t r, const TExit& plain,
                 const TExit& swapped) const {
    if (swapped.triangle == kNone) return false;
    if (plain.triangle == kNone) return true;
    // A neighbour whose only free neighbour was this triangle is taken now, or it is left
    // alone for a strip of its own.
    const int free_plain = FreeNeighbours(plain.triangle);
    const int free_swapped = FreeNeighbours(swapped.triangle);
    if ((free_plain == 0) != (free_swapped == 0)) return free_swapped == 0;
    const int hits_swapped = Hits(p, r, swapped, kLookahead);
    const int hits_plain = Hits(q, r, plain, kLookahead);
    if (hits_swapped != hits_plain) return hits_swapped > hits_plain;
    // As many: the less connected one first, as the module's LN methods do, which leaves
    // fewer triangles alone.
    return free_swapped < free_plain;
  }

  // How many of the next steps' new vertices are cached when the strip goes on from the
  // newest indices p, q into e, each step the way the strip would take it.
  int Hits(std::uint32_t p, std::uint32_t q, TExit e, int steps) const {
    int hits = 0;
    for (int s = 0; s < steps && e.triangle != kNone; ++s) {
      hits += e.hit;
      const std::uint32_t r = e.vertex;
      const TExit plain = ExitAcross(e.triangle, q, r);
      const TExit swapped = ExitAcross(e.triangle, p, r);
      if (swapped.triangle != kNone && (plain.triangle == kNone || (swapped.hit && !plain.hit))) {
        q = r;
        e = swapped;
      } else {
        p = q;
        q = r;
        e = plain;
      }
    }
    return hits;
  }

  // Grows one strip from start, its first triangle at a position of parity's; seam says that
  // it joins the strip before, whose last index has just been written again.
  void GrowStrip(std::uint32_t start, std::size_t parity, bool seam) {
    strip_time_ = time_;
    Take(start);
    const std::uint32_t* c = Corners(start);
    // The exit edge of the first triangle: the one whose way on meets the most cached
    // vertices, then the least connected free neighbour; across a seam, worth two more
    // cached vertices when the corner off it is the index last written. The corner off it
    // is written first, the other two in the order that keeps the winding at this position.
    int best_k = 0, best_score = -1;
    TExit next;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t x = c[(k + 1 + parity % 2) % 3], y = c[(k + 2 - parity % 2) % 3];
      const TExit e = ExitAcross(start, x, y);
      int score = e.triangle == kNone
                      ? 0
                      : 4 * (1 + Hits(x, y, e, kStartLookahead)) + 3 - FreeNeighbours(e.triangle);
      if (seam && c[k] == last_) score += 8;
      if (score > best_score) {
        best_score = score;
        next = e;
        best_k = k;
      }
    }
    const std::uint32_t w = c[best_k];
    std::uint32_t p = c[(best_k + 1 + parity % 2) % 3], q = c[(best_k + 2 - parity % 2) % 3];
    // Across a seam the first corner is written twice, after the last index again; when it
    // is that index, the two written already make the seam, and the first triangle starts
    // at the same parity.
    if (!seam || w != last_) {
      EmitVertex(w);
      if (seam) EmitVertex(w);
    }
    EmitVertex(p);
    EmitVertex(q);
    // Drawn as the strip reads it: an odd triangle with its first two corners swapped.
    if (parity % 2 == 0) {
      Touch(w), Touch(p), Touch(q);
    } else {
      Touch(p), Touch(w), Touch(q);
    }
    strip_length_ = 0;
    strip_[strip_length_++] = start;
    while (next.triangle != kNone && strip_length_ < longest_ + kHitsPastLongest) {
      // Loading more than about half the cache, a strip evicts its own start before the
      // next one, running back beside it, gets there. Past its length it goes on only
      // through cached vertices, which evict nothing.
      if (!next.hit && (time_ - strip_time_ >= most_loaded_ || strip_length_ >= longest_)) break;
      const std::uint32_t t = next.triangle, r = next.vertex;
      Take(t);
      strip_[strip_length_++] = t;
      const TExit plain = ExitAcross(t, q, r);
      const TExit swapped = ExitAcross(t, p, r);
      const bool swap = TakesSwap(p, q, r, plain, swapped);
      if (swap) EmitVertex(p);
      EmitVertex(r);
      Touch(r);
      if (swap) {
        q = r;
        next = swapped;
      } else {
        p = q;
        q = r;
        next = plain;
      }
    }
    // Where the strip would have gone on is ahead of it, not beside it.
    ahead_ = next.triangle;
  }

  // Entries ahead whose triangle records are fetched while the neighbours are found.
  static constexpr std::uint32_t kPrefetchAhead = 8;
  // Steps looked ahead when choosing a swap, and the first triangle's exit.
  static constexpr int kLookahead = 3;
  static constexpr int kStartLookahead = 4;
  // Triangles a strip may go on past its length while each one's new vertex is cached.
  static constexpr std::size_t kHitsPastLongest = 4;
  // Free triangle counts whose scores are kept in a table.
  static constexpr std::uint32_t kScoredValences = 64;

  const std::uint32_t* original_;  // the caller's ids of renumbered vertices, or null
  std::uint32_t triangle_count_;
  std::uint32_t cache_size_;
  std::size_t longest_;        // triangles in a strip at most
  std::uint32_t most_loaded_;  // vertices a strip loads at most
  std::uint32_t* first_;       // first_[v] .. first_[v + 1]: v's triangles in list_
  std::uint32_t* list_;
  std::uint32_t* after_;   // beside list_: the corner after the vertex in each triangle
  std::uint32_t* before_;  // and the one before it
  TVertexRecord* vertex_;
  std::uint32_t* stack_;  // vertices in the order they were loaded
  std::uint32_t* used_;   // a bit per triangle: drawn already, or with a repeated corner
  TTriangleRecord* triangle_;
  std::size_t stack_size_ = 0;
  std::uint32_t time_;                                     // loads so far, plus cache_size + 1
  std::uint32_t ring_[kMaxCacheSize];                      // the last cache_size vertices loaded
  std::uint32_t cursor_ = 0;                               // triangles before it are used
  std::uint32_t strip_[kMaxCacheSize + kHitsPastLongest];  // the last strip's triangles
  int age_score_[kMaxCacheSize];
  int valence_score_[kScoredValences];
  std::size_t strip_length_ = 0;
  std::uint32_t strip_time_ = 0;  // time_ when the last strip began
  std::uint32_t ahead_ = kNone;
  std::uint32_t last_ = kNone;  // the vertex written last
  std::uint32_t* out_ = nullptr;
  std::size_t written_ = 0;
};

}  // namespace

std::size_t CacheStripsScratchBytes(std::size_t index_count, std::size_t vertex_count) {
  const std::uint64_t total = Layout(index_count, vertex_count).total;
  return total > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                         : static_cast<std::size_t>(total);
}

std::size_t CacheStripsBound(std::size_t index_count) {
  // A strip's first triangle costs at most five indices with its seam, every further one at
  // most two (with a swap).
  const std::size_t triangles = index_count / 3;
  return triangles > std::numeric_limits<std::size_t>::max() / 5
             ? std::numeric_limits<std::size_t>::max()
             : 5 * triangles;
}

std::size_t MakeCacheStrips(std::uint32_t* destination, const std::uint32_t* indices,
                            std::size_t index_count, std::size_t vertex_count, unsigned cache_size,
                            TStripForm form, std::uint32_t restart_index, void* scratch) {
  const TLayout l = Layout(index_count, vertex_count);
  auto* bytes = static_cast<unsigned char*>(scratch);
  const std::uint32_t* corners = indices;
  const std::uint32_t* original = nullptr;
  std::uint32_t vertices = static_cast<std::uint32_t>(vertex_count);
  if (!KeepsVertexIds(index_count, vertex_count)) {
    auto* local = reinterpret_cast<std::uint32_t*>(bytes + l.local);
    auto* sorted = reinterpret_cast<std::uint32_t*>(bytes + l.sorted);
    vertices = RenumberVertices(local, sorted, indices, index_count);
    corners = local;
    original = sorted;
  }
  TGrower grower(corners, static_cast<std::uint32_t>(index_count / 3), vertices, original,
                 cache_size, l, bytes);
  return grower.Write(destination, form, restart_index);
}

}  // namespace lintavor
