// Triangle adjacency: per-vertex incidence lists, the Adjacency table built from them, the
// builder's working copy Links, and the vertex off a slot's edge.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/adjacency.h"
#include "engine/engine_core.h"
#include "engine/tables.h"
#include "engine/workers.h"

namespace lintavor {
namespace {

// Shared among parts, the incidence lists are filled window by window: the keys of one
// window take lists of about 3 MB, which stay in cache while the triangles that name them
// are scanned. On a mesh in no particular order a window's triangles are all of them; on an
// ordered one they are a narrow band, so the windows together scan the triangles about once.
constexpr int kWindowShift = 17;
constexpr int kMinWindowShift = 10;
constexpr int kMaxWindows = 256;

// The fewest triangles a worker thread is given: below this its start costs about what
// its part saves.
constexpr std::int64_t kMinPartTriangles = std::int64_t{1} << 15;

// How far ahead in the incidence lists the triangles and their Adjacency entries are
// fetched: on a mesh in no particular order each is a cache miss, and these overlap.
constexpr std::int32_t kItemsAhead = 24;

// On an ordered mesh the lists, taken in order, name triangles of a band that moves along
// the mesh and stays in cache, and fetching ahead only costs instructions (a seventh of the
// slots' fill on a grid). A list is near when its triangles lie within kNearSpan of each
// other; fetching ahead is left out when nearly all of every kSampleStep-th list are.
constexpr std::int32_t kNearSpan = 1 << 14;
constexpr std::int32_t kSampleStep = 61;

// How far ahead renumbered Links entries, and the numbers they name, are fetched.
constexpr std::int32_t kLinksAhead = 24;

// The triangles of one fill window: the first and the last that name one of its keys.
struct TWindowSpan {
  std::int32_t First;
  std::int32_t Last;
};

// One past the highest vertex index that the triangles name; 0 without triangles.
std::int32_t VertexSpan(TTriangleSpan triangles, std::int32_t triangle_count, TWorkers& workers) {
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinPartTriangles);
  std::int32_t highest[kMaxParts];
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(triangle_count, p, parts);
    // One maximum per corner, so that the loop runs four triangles to an instruction.
    std::int32_t h0 = -1;
    std::int32_t h1 = -1;
    std::int32_t h2 = -1;
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
      h0 = std::max(h0, triangles[t][0]);
      h1 = std::max(h1, triangles[t][1]);
      h2 = std::max(h2, triangles[t][2]);
    }
    highest[p] = std::max({h0, h1, h2});
  });
  return *std::max_element(highest, highest + parts) + 1;
}

// Makes named the distinct vertex indices of the triangles, in increasing order.
void ListNamedVertices(std::int32_t*& named, TTriangleSpan triangles, std::int32_t triangle_count) {
  SizeTable(named, 3 * static_cast<std::int64_t>(triangle_count));
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    for (int k = 0; k < 3; ++k) named[3 * t + k] = triangles[t][k];
  }
  std::int32_t* const end = named + 3 * static_cast<std::int64_t>(triangle_count);
  std::sort(named, end);
  SetLength(named, std::unique(named, end) - named);
}

// The window shift for keys keys split into parts parts: kWindowShift, or more when the
// keys would need more than kMaxWindows windows, or less (down to kMinWindowShift) when
// there would be fewer windows than parts, since the windows are what the parts share out.
int WindowShift(std::int32_t keys, int parts) {
  int shift = kWindowShift;
  while ((static_cast<std::int64_t>(keys) >> shift) >= kMaxWindows) ++shift;
  while (shift > kMinWindowShift && ((keys - 1) >> shift) + 1 < parts) --shift;
  return shift;
}

// Whether triangle u names vertex b.
bool Names(TCorners u, std::int32_t b) { return u[0] == b || u[1] == b || u[2] == b; }

// Above this many entries a list is searched through the far end's list when that one is
// shorter: the triangles naming both ends are in both lists, and around a vertex shared by
// n triangles (the apex of a fan) scanning its own list for every slot would cost n^2.
constexpr std::ptrdiff_t kLongList = 32;

// One vertex's incidence list, [First, Last) in increasing order.
struct TList {
  const std::int32_t* First;
  const std::int32_t* Last;
};

// The first triangle of list other than t that names b, or -1. Every triangle of the list
// names the list's vertex, so with b that vertex any other one is found.
std::int32_t FirstOtherNaming(TList list, std::int32_t t, std::int32_t b, TTriangleSpan triangles) {
  for (const std::int32_t* q = list.First; q < list.Last; ++q) {
    if (*q != t && Names(triangles[*q], b)) return *q;
  }
  return -1;
}

// Lists of up to kShortList entries, nearly all of them on most meshes, are searched all
// at once (with SSE2 four entries to a compare).
constexpr int kShortList = 8;

#if defined(__SSE2__)
// The next and prev lanes of a short list, in two groups of four each.
class TShortLanes {
 public:
  TShortLanes(const std::int32_t* next, const std::int32_t* prev)
      : next_{Load(next), Load(next + 4)}, prev_{Load(prev), Load(prev + 4)} {}

  // Bit j set for each lane j of next or prev that holds b.
  std::uint32_t Holding(std::int32_t b) const {
    const __m128i wanted = _mm_set1_epi32(b);
    const __m128i low =
        _mm_or_si128(_mm_cmpeq_epi32(next_[0], wanted), _mm_cmpeq_epi32(prev_[0], wanted));
    const __m128i high =
        _mm_or_si128(_mm_cmpeq_epi32(next_[1], wanted), _mm_cmpeq_epi32(prev_[1], wanted));
    return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(low))) |
           static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(high))) << 4;
  }

 private:
  static __m128i Load(const std::int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  __m128i next_[2];
  __m128i prev_[2];
};
#else
// Without SSE2 (arm64, WebAssembly without SIMD) the same bits, one lane at a time.
class TShortLanes {
 public:
  TShortLanes(const std::int32_t* next, const std::int32_t* prev) : next_(next), prev_(prev) {}

  // Bit j set for each lane j of next or prev that holds b.
  std::uint32_t Holding(std::int32_t b) const {
    std::uint32_t bits = 0;
    for (int j = 0; j < kShortList; ++j) {
      bits |= static_cast<std::uint32_t>(next_[j] == b || prev_[j] == b) << j;
    }
    return bits;
  }

 private:
  const std::int32_t* next_;
  const std::int32_t* prev_;
};
#endif

// The corners after and before corner k of a triangle; k = 3 stands for a triangle whose
// corners 1 and 2 name one vertex, which then comes both after and before.
constexpr int kAfterCorner[4] = {1, 2, 0, 1};
constexpr int kBeforeCorner[4] = {2, 0, 1, 1};

// Fills the slots at v of own's triangles when the list has at most kShortList entries and
// each of its triangles names v once; false, with no slot written, otherwise. Entry i's
// triangle names v at corner at[i] only, with next[i] after and prev[i] before it, so it
// names another vertex exactly when that is its next or its prev: each slot's far end is
// looked for in all entries at once, and every triangle is read once per vertex.
// Kept in line in the loop over the keys: a call per vertex would add about 4 % to it.
__attribute__((always_inline)) inline bool FillShortList(std::int32_t v, TList own,
                                                         TTriangleSpan triangles,
                                                         TNeighbor* adjacency) {
  const std::ptrdiff_t count = own.Last - own.First;
  if (count > kShortList) return false;
  // Lanes past the list hold v, which is no slot's far end here.
  std::int32_t next[kShortList];
  std::int32_t prev[kShortList];
  std::int32_t at[kShortList];
  std::fill_n(next, kShortList, v);
  std::fill_n(prev, kShortList, v);
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const TCorners tri = triangles[own.First[i]];
    // Found without a branch: which corner names v follows no pattern on a mesh in no
    // particular order, where a branch would miss about every other time. The corner is 0
    // unless corner 1 or 2 names v, and 3 when both do.
    const int corner = (tri[1] == v) + 2 * (tri[2] == v);
    const std::int32_t after = tri[kAfterCorner[corner]];
    const std::int32_t before = tri[kBeforeCorner[corner]];
    // A triangle that names v twice has v after or before the corner found.
    if (after == v || before == v) return false;
    at[i] = corner;
    next[i] = after;
    prev[i] = before;
  }
  const TShortLanes lanes(next, prev);
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const std::uint32_t others = lanes.Holding(next[i]) & ~(1u << i);
    adjacency[own.First[i]].Neighbors[at[i]] = others == 0 ? -1 : own.First[__builtin_ctz(others)];
  }
  return true;
}

// Fills, for each triangle of v's incidence list (sorted), the Adjacency slots whose edge
// starts at v: the lowest other triangle of the list that also names the edge's far end,
// searched for in the list (as FillShortList does for the lists it takes, all at once). A
// triangle that names v more than once is listed that often; its slots are filled at its
// first entry. list_of(b) gives vertex b's list.
template <class ListOf>
void FillSlotsAt(std::int32_t v, TList own, const ListOf& list_of, TTriangleSpan triangles,
                 TNeighbor* adjacency) {
  const bool long_list = own.Last - own.First > kLongList;
  const auto fill_slot = [&](std::int32_t t, TCorners tri, int l) {
    const std::int32_t b = tri[kNextSlot[l]];
    TList search = own;
    std::int32_t other_end = b;
    if (long_list && b != v) {
      const TList far = list_of(b);
      if (far.First != nullptr && far.Last - far.First < own.Last - own.First) {
        search = far;
        other_end = v;
      }
    }
    adjacency[t].Neighbors[l] = FirstOtherNaming(search, t, other_end, triangles);
  };
  for (const std::int32_t* p = own.First; p < own.Last; ++p) {
    const std::int32_t t = *p;
    if (p > own.First && p[-1] == t) continue;
    const TCorners tri = triangles[t];
    const int at0 = tri[0] == v;
    const int at1 = tri[1] == v;
    const int at2 = tri[2] == v;
    if (at0 + at1 + at2 == 1) {
      fill_slot(t, tri, at1 + 2 * at2);
      continue;
    }
    for (int l = 0; l < 3; ++l) {
      if (tri[l] == v) fill_slot(t, tri, l);
    }
  }
}

// FillLists on the calling thread alone, every list in one batch: one pass counts every
// key's entries in Start[key + 1], one fills the lists in triangle order. Windows would make
// it scan the triangles again (one more pass on an ordered mesh, one per window on another),
// which only batches pay for.
template <class KeyOf>
void FillListsOnOneThread(TIncidence& incidence, TTriangleSpan triangles, std::int32_t keys,
                          const KeyOf& key_of, const TIncidence::TVisitKeys& visit) {
  const std::int32_t triangle_count = triangles.TriangleCount;
  std::int32_t* start = incidence.Start();
  std::fill(start, start + keys + 1, 0);
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    for (int k = 0; k < 3; ++k) ++start[key_of(triangles[t][k]) + 1];
  }
  // Each count becomes its list's offset; filling in triangle order keeps every list
  // sorted, and each Start[key + 1] ends at the end of its list, where the next one begins.
  std::int32_t at = 0;
  for (std::int32_t key = 0; key < keys; ++key) {
    const std::int32_t count = start[key + 1];
    start[key + 1] = at;
    at += count;
  }
  incidence.SizeItems(3 * static_cast<std::int64_t>(triangle_count));
  std::int32_t* items = incidence.Items();
  for (std::int32_t t = 0; t < triangle_count; ++t) {
    for (int k = 0; k < 3; ++k) items[start[key_of(triangles[t][k]) + 1]++] = t;
  }
  visit(0, keys);
}

// How many batches the lists of an ordered mesh are filled in for the adjacency: a batch's
// lists take a third of the corners' room, and its windows are still shared out among all
// the parts.
constexpr int kOrderedBatches = 3;

// Lays out and fills the lists of incidence, whose Start is sized for keys keys, in
// batches of consecutive keys, and hands each batch's keys to visit while Items holds their
// lists; key_of(v) gives vertex v's key. With several parts the windows are shared out
// among them: each counts, lays out and fills only its own keys' lists. On a mesh whose
// windows' triangles lie in narrow bands the lists are filled in batches_wanted batches, at
// the cost of one pass over the triangles for the windows' spans; on another, where every
// window scans all triangles, in one (on one thread, without windows).
template <class KeyOf>
void FillLists(TIncidence& incidence, TTriangleSpan triangles, std::int32_t keys,
               const KeyOf& key_of, TWorkers& workers, int batches_wanted,
               const TIncidence::TVisitKeys& visit) {
  const std::int32_t triangle_count = triangles.TriangleCount;
  // One part per thread: on a mesh in no particular order every window scans all triangles.
  const int parts = PartsFor(workers.Threads(), triangle_count, kMinPartTriangles);
  if (parts == 1 && batches_wanted == 1) {
    FillListsOnOneThread(incidence, triangles, keys, key_of, visit);
    return;
  }
  // The windows' spans at the width the batches need, merged back to the width of one
  // batch where the mesh is not banded: at least two windows per part and batch where the
  // keys allow, so that a mesh in no particular order scans the triangles at least six
  // times over in its windows, a banded one about once.
  int shift = WindowShift(keys, batches_wanted == 1 ? parts : 2 * batches_wanted * parts);
  std::int32_t window_count = ((keys - 1) >> shift) + 1;
  // Each window's span, from every part's slice of the triangles; each part then counts
  // its own windows' keys in Start[key + 1].
  std::int32_t* start = incidence.Start();
  TWindowSpan spans[kMaxParts][kMaxWindows];
  workers.Run(parts, [&](int p) {
    // Kept apart from spans until the end, so that no write to Start can touch them.
    TWindowSpan windows[kMaxWindows];
    std::fill(windows, windows + window_count, TWindowSpan{triangle_count, -1});
    const TSlice s = Slice(triangle_count, p, parts);
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
      for (int k = 0; k < 3; ++k) {
        TWindowSpan& window = windows[key_of(triangles[t][k]) >> shift];
        if (window.Last < 0) window.First = t;  // triangles come in increasing order
        window.Last = t;
      }
    }
    std::copy(windows, windows + window_count, spans[p]);
  });
  TWindowSpan windows[kMaxWindows];
  std::int64_t scanned = 0;
  for (std::int32_t w = 0; w < window_count; ++w) {
    windows[w] = TWindowSpan{triangle_count, -1};
    for (int p = 0; p < parts; ++p) {
      windows[w].First = std::min(windows[w].First, spans[p][w].First);
      windows[w].Last = std::max(windows[w].Last, spans[p][w].Last);
    }
    scanned += std::max(0, windows[w].Last - windows[w].First + 1);
  }
  // Banded: the windows together scan the triangles hardly more than a few times (a hub
  // vertex's window may scan them all), where elsewhere every window scans all of them.
  const bool ordered = scanned <= 3 * static_cast<std::int64_t>(triangle_count);
  if (!ordered && parts == 1) {
    FillListsOnOneThread(incidence, triangles, keys, key_of, visit);
    return;
  }
  if (!ordered) {
    const int coarse = WindowShift(keys, parts);
    const std::int32_t coarse_count = ((keys - 1) >> coarse) + 1;
    for (std::int32_t w = 0; w < coarse_count; ++w) {
      TWindowSpan merged{triangle_count, -1};
      const std::int32_t last_fine = std::min(((w + 1) << (coarse - shift)), window_count);
      for (std::int32_t f = w << (coarse - shift); f < last_fine; ++f) {
        merged.First = std::min(merged.First, windows[f].First);
        merged.Last = std::max(merged.Last, windows[f].Last);
      }
      windows[w] = merged;
    }
    shift = coarse;
    window_count = coarse_count;
  }
  const auto width = static_cast<std::uint32_t>(1) << shift;
  const auto scan = [&](std::int32_t w, const auto& visit_corner) {
    const std::int32_t low = w << shift;
    const TWindowSpan span = windows[w];
    for (std::int32_t t = span.First; t <= span.Last; ++t) {
      for (int k = 0; k < 3; ++k) {
        const std::int32_t key = key_of(triangles[t][k]);
        if (static_cast<std::uint32_t>(key - low) < width) visit_corner(key, t);
      }
    }
  };
  const auto keys_of = [&](std::int32_t w) {
    return TSlice{static_cast<std::int64_t>(w) << shift,
                  std::min<std::int64_t>((static_cast<std::int64_t>(w) + 1) << shift, keys)};
  };
  // Windows w0 to w1 - 1 shared out among the parts.
  const auto for_windows = [&](std::int32_t w0, std::int32_t w1, int p, const auto& each) {
    const TSlice s = Slice(w1 - w0, p, parts);
    for (auto w = static_cast<std::int32_t>(w0 + s.First); w < w0 + s.Last; ++w) each(w);
  };
  // Every window's total, after its keys are counted.
  std::int64_t totals[kMaxWindows];
  workers.Run(parts, [&](int p) {
    for_windows(0, window_count, p, [&](std::int32_t w) {
      const TSlice ks = keys_of(w);
      std::fill(start + ks.First + 1, start + ks.Last + 1, 0);
      scan(w, [&](std::int32_t key, std::int32_t) { ++start[key + 1]; });
      std::int64_t total = 0;
      for (std::int64_t key = ks.First; key < ks.Last; ++key) total += start[key + 1];
      totals[w] = total;
    });
  });
  // The batches: runs of consecutive windows of at most budget entries each (a window
  // alone may hold more), Items sized for the largest.
  const std::int64_t corners = 3 * static_cast<std::int64_t>(triangle_count);
  const int batch_count = ordered ? batches_wanted : 1;
  const std::int64_t budget = (corners + batch_count - 1) / batch_count;
  std::int32_t batch_end[kMaxWindows];
  std::int32_t batches = 0;
  std::int64_t most = 0;
  for (std::int32_t w = 0; w < window_count;) {
    std::int64_t held = totals[w];
    std::int32_t next = w + 1;
    while (next < window_count && held + totals[next] <= budget) held += totals[next++];
    batch_end[batches++] = next;
    most = std::max(most, held);
    w = next;
  }
  incidence.SizeItems(most);
  std::int32_t* items = incidence.Items();
  std::int32_t base[kMaxWindows];
  for (std::int32_t b = 0, w0 = 0; b < batches; w0 = batch_end[b++]) {
    const std::int32_t w1 = batch_end[b];
    std::int64_t offset = 0;
    for (std::int32_t w = w0; w < w1; ++w) {
      base[w] = static_cast<std::int32_t>(offset);
      offset += totals[w];
    }
    // The batch's first list starts at the front of Items; the earlier batch's lists it
    // ended are read no more.
    start[keys_of(w0).First] = 0;
    // Layout and fill: each count becomes its list's offset; filling in triangle order
    // keeps every list sorted, and each Start[key + 1] ends at the end of its list, which
    // is where the next key's begins.
    workers.Run(parts, [&](int p) {
      for_windows(w0, w1, p, [&](std::int32_t w) {
        const TSlice ks = keys_of(w);
        std::int32_t at = base[w];
        for (std::int64_t key = ks.First; key < ks.Last; ++key) {
          const std::int32_t count = start[key + 1];
          start[key + 1] = at;
          at += count;
        }
        scan(w, [&](std::int32_t key, std::int32_t t) { items[start[key + 1]++] = t; });
      });
    });
    visit(static_cast<std::int32_t>(keys_of(w0).First),
          static_cast<std::int32_t>(keys_of(w1 - 1).Last));
  }
}

// Whether the lists of keys [first, last) of the filled incidence table name triangles
// near each other, by the sample that kNearSpan describes.
bool NearLists(const TIncidence& incidence, std::int32_t first, std::int32_t last) {
  const std::int32_t* start = incidence.Start();
  const std::int32_t* items = incidence.Items();
  std::int32_t sampled = 0;
  std::int32_t near = 0;
  for (std::int32_t key = first; key < last; key += kSampleStep) {
    if (start[key] == start[key + 1]) continue;  // a vertex that no triangle names
    ++sampled;
    near += items[start[key + 1] - 1] - items[start[key]] < kNearSpan;
  }
  return near >= sampled - sampled / 16;
}

// Fills the slots of every triangle at the keys [first, last) of the filled incidence
// lists, with the triangles and their entries fetched kItemsAhead ahead (within the entries
// that Items holds) when kAhead.
template <bool kAhead, class ListOf>
void FillSlotsOfKeys(std::int32_t first, std::int32_t last, const TIncidence& incidence,
                     const ListOf& list_of, TTriangleSpan triangles, TNeighbor* adjacency,
                     std::int64_t entries) {
  const std::int32_t* start = incidence.Start();
  const std::int32_t* items = incidence.Items();
  const std::int32_t* named = incidence.Named();
  if (first >= last) return;
  [[maybe_unused]] std::int64_t ahead = start[first];
  for (std::int32_t key = first; key < last; ++key) {
    if constexpr (kAhead) {
      const std::int64_t fetch_end = std::min<std::int64_t>(start[key + 1] + kItemsAhead, entries);
      for (; ahead < fetch_end; ++ahead) {
        __builtin_prefetch(triangles.At(items[ahead]));
        __builtin_prefetch(&adjacency[items[ahead]], 1);
      }
    }
    const std::int32_t v = named != nullptr ? named[key] : key;
    const TList own{items + start[key], items + start[key + 1]};
    // The short lists in line, the rest, few on most meshes, through the search.
    if (!FillShortList(v, own, triangles, adjacency)) {
      FillSlotsAt(v, own, list_of, triangles, adjacency);
    }
  }
}

// Fills the Links entries of the triangles of slice s from adjacency: triangle t's entry at
// number_of(t), its neighbours by their numbers, a missing one by the sentinel. ahead(t) is
// called before triangle t is read.
template <class NumberOf, class Ahead>
void FillLinks(TSlice s, const TNeighbor* adjacency, TNeighbor* links, std::int32_t sentinel,
               const NumberOf& number_of, const Ahead& ahead) {
  for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
    ahead(t);
    const TNeighbor& adjacent = adjacency[t];
    TNeighbor& link = links[number_of(t)];
    link.FreeCount = adjacent.FreeCount;
    for (int k = 0; k < 3; ++k) {
      const std::int32_t g = adjacent.Neighbors[k];
      link.Neighbors[k] = g > -1 ? number_of(g) : sentinel;
    }
  }
}

}  // namespace

std::int32_t TIncidence::Key(std::int32_t v) const {
  const std::int32_t* named = named_;
  if (named == nullptr) return v;
  return static_cast<std::int32_t>(std::lower_bound(named, named + Length(named), v) - named);
}

void TIncidence::Fill(TTriangleSpan triangles, TWorkers& workers) {
  Fill(triangles, workers, 1, [](std::int32_t, std::int32_t) {});
}

void TIncidence::FillInBatches(TTriangleSpan triangles, TWorkers& workers, TListHolding holding,
                               const TVisitKeys& visit) {
  Fill(triangles, workers, holding == TListHolding::kBatches ? kOrderedBatches : 1, visit);
}

void TIncidence::Fill(TTriangleSpan triangles, TWorkers& workers, int batches,
                      const TVisitKeys& visit) {
  const std::int32_t triangle_count = triangles.TriangleCount;
  const std::int32_t span = VertexSpan(triangles, triangle_count, workers);
  const std::int64_t corners = 3 * static_cast<std::int64_t>(triangle_count);
  Drop(named_);
  if (span > corners) ListNamedVertices(named_, triangles, triangle_count);
  const std::int32_t keys = named_ != nullptr ? Length(named_) : span;
  SizeTable(start_, keys == 0 ? 0 : static_cast<std::int64_t>(keys) + 1);
  if (keys == 0) {
    SizeItems(0);
    return;
  }
  if (named_ == nullptr) {
    FillLists(
        *this, triangles, keys, [](std::int32_t v) { return v; }, workers, batches, visit);
  } else {
    FillLists(
        *this, triangles, keys, [this](std::int32_t v) { return Key(v); }, workers, batches, visit);
  }
}

void TIncidence::SizeItems(std::int64_t entries) { SizeTable(items_, entries); }

void TIncidence::Release() noexcept {
  Drop(items_);
  Drop(start_);
  Drop(named_);
}

void TAdjacency::Build(TTriangleSpan triangles, TIncidence& incidence, TWorkers& workers,
                       TListHolding holding) {
  const std::int32_t triangle_count = triangles.TriangleCount;
  // One entry to spare: the set-up makes the array Links, whose Sentinel comes last. Until
  // then it reads as a triangle without neighbours.
  SizeTable(table_, triangle_count == 0 ? 0 : std::int64_t{triangle_count} + 1);
  if (triangle_count > 0) table_[triangle_count] = TNeighbor{{-1, -1, -1}, 0};
  // Each slot is filled at the vertex its edge starts from, every list read in order; the
  // relation can be one-sided on a non-manifold edge. The parts take runs of the batch's
  // keys with about as many list entries each, and write disjoint slots.
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinPartTriangles);
  incidence.FillInBatches(triangles, workers, holding, [&](std::int32_t first, std::int32_t last) {
    const std::int32_t* start = incidence.Start();
    const std::int32_t* items = incidence.Items();
    // A list outside the batch is not held: the slot's own list is searched instead.
    const auto list_of = [&](std::int32_t b) {
      const std::int32_t key = incidence.Key(b);
      if (key < first || key >= last) return TList{nullptr, nullptr};
      return TList{items + start[key], items + start[key + 1]};
    };
    const std::int64_t entries = start[last];
    std::int32_t bounds[kMaxParts + 1];
    for (int p = 0; p <= parts; ++p) {
      bounds[p] = static_cast<std::int32_t>(
          std::lower_bound(start + first, start + last, Slice(entries, p, parts).First) - start);
    }
    bounds[parts] = last;
    const bool near = NearLists(incidence, first, last);
    workers.Run(parts, [&](int p) {
      if (near) {
        FillSlotsOfKeys<false>(bounds[p], bounds[p + 1], incidence, list_of, triangles, table_,
                               entries);
      } else {
        FillSlotsOfKeys<true>(bounds[p], bounds[p + 1], incidence, list_of, triangles, table_,
                              entries);
      }
    });
  });
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(triangle_count, p, parts);
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
      const std::int32_t* n = table_[t].Neighbors;
      table_[t].FreeCount = (n[0] >= 0) + (n[1] >= 0) + (n[2] >= 0);
    }
  });
  incidence.Release();
}

void TAdjacency::Release() noexcept {
  Drop(table_);
  handed_over_ = false;
}

void TEngineCore::BuildAdjacency(TListHolding holding) {
  const TWorkersScope scope(CallWorkers, Workers());
  Build.Corners = Input.Corners;
  Adjacency.Build(Input, Incidence, scope.Get(), holding);
}

void TEngineCore::InitLinks() {
  const std::int32_t triangle_count = Input.TriangleCount;
  const std::int64_t entries = std::int64_t{triangle_count} + 1;
  Drop(Build.Links);
  // In the mesh's order Links is Adjacency but for the Sentinel where no neighbour is: the
  // array, which BuildAdjacency sized with an entry to spare, is made over in place, without
  // a copy or a second block.
  const std::int32_t* number = Renumbering.RenumberTable();
  if (number == nullptr && triangle_count > 0) {
    Adjacency.HandOver(Build.Links);
  } else {
    SizeTable(Build.Links, entries);
  }
  Build.Sentinel = triangle_count;
  Build.Links[Build.Sentinel] =
      TNeighbor{{Build.Sentinel, Build.Sentinel, Build.Sentinel}, UsedMark};
  const TWorkersScope scope(CallWorkers, Workers());
  TWorkers& workers = scope.Get();
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinPartTriangles);
  if (number == nullptr) {
    workers.Run(parts, [&](int p) {
      const TSlice s = Slice(triangle_count, p, parts);
      for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
        for (std::int32_t& n : Build.Links[t].Neighbors) {
          if (n < 0) n = Build.Sentinel;
        }
      }
    });
    return;
  }
  const TNeighbor* adjacency = Adjacency.Table();
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(triangle_count, p, parts);
    // The entries written and the numbers read lie anywhere; fetched ahead, they overlap.
    const auto fetch = [&](std::int64_t t) {
      if (t >= s.Last) return;
      __builtin_prefetch(&Build.Links[number[t]], 1);
      for (const std::int32_t g : adjacency[t].Neighbors) {
        if (g >= 0) __builtin_prefetch(&number[g]);
      }
    };
    for (std::int64_t t = s.First; t < s.First + kLinksAhead; ++t) fetch(t);
    FillLinks(
        s, adjacency, Build.Links, Build.Sentinel, [&](std::int32_t t) { return number[t]; },
        [&](std::int32_t t) { fetch(static_cast<std::int64_t>(t) + kLinksAhead); });
  });
}

std::int32_t TEngineCore::OppositeVertex(std::int32_t t, std::int32_t k, std::int32_t a,
                                         std::int32_t b) const {
  const std::int32_t n = Adjacency.Table()[t].Neighbors[k];
  return n < 0 ? -1 : OffEdgeVertex(n, a, b);
}

}  // namespace lintavor
