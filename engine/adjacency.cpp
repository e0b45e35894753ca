// Triangle adjacency: per-vertex incidence lists, the Adjacency table built from them, the
// builder's working copy Links, and the vertex off a slot's edge.
#include <emmintrin.h>
#include <algorithm>
#include <cstddef>

#include "engine/engine_core.h"
#include "engine/tables.h"
#include "engine/workers.h"

namespace lintavor {
namespace {

// The incidence lists are filled window by window: the keys of one window take lists of
// about 3 MB, which stay in cache while the triangles that name them are scanned. On a mesh
// in no particular order a window's triangles are all of them; on an ordered one they are
// a narrow band, so the windows together scan the triangles about once.
constexpr int kWindowShift = 17;
constexpr int kMinWindowShift = 10;
constexpr int kMaxWindows = 256;

// The fewest triangles a worker thread is given: below this its start costs about what
// its part saves.
constexpr std::int64_t kMinPartTriangles = std::int64_t{1} << 15;

// How far ahead in the incidence lists the triangles and their Adjacency entries are
// fetched: on a mesh in no particular order each is a cache miss, and these overlap.
constexpr std::int32_t kItemsAhead = 24;

// How far ahead renumbered Links entries, and the numbers they name, are fetched.
constexpr std::int32_t kLinksAhead = 24;

// The triangles of one fill window: the first and the last that name one of its keys.
struct TWindowSpan {
  std::int32_t First;
  std::int32_t Last;
};

// One past the highest vertex index that the triangles name; 0 without triangles.
std::int32_t VertexSpan(const TTriangle* triangles, std::int32_t triangle_count,
                        TWorkers& workers) {
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinPartTriangles);
  std::int32_t highest[kMaxParts];
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(triangle_count, p, parts);
    std::int32_t h = -1;
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
      h = std::max({h, triangles[t][0], triangles[t][1], triangles[t][2]});
    }
    highest[p] = h;
  });
  return *std::max_element(highest, highest + parts) + 1;
}

// Makes named the distinct vertex indices of the triangles, in increasing order.
void ListNamedVertices(std::int32_t*& named, const TTriangle* triangles,
                       std::int32_t triangle_count) {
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
bool Names(const TTriangle& u, std::int32_t b) { return u[0] == b || u[1] == b || u[2] == b; }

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
std::int32_t FirstOtherNaming(TList list, std::int32_t t, std::int32_t b,
                              const TTriangle* triangles) {
  for (const std::int32_t* q = list.First; q < list.Last; ++q) {
    if (*q != t && Names(triangles[*q], b)) return *q;
  }
  return -1;
}

// Lists of up to kShortList entries, nearly all of them on most meshes, are searched all
// at once, four triangles to a compare.
constexpr int kShortList = 8;

// The corners of one short list's triangles around the list's vertex v, read once per
// vertex: entry i's triangle names v at corner At[i] only, with Next[i] and Prev[i] after
// and before it (-1 past the list's end). A triangle that names v once names another
// vertex exactly when that is its Next or its Prev, so the slots at v are searched without
// reading a triangle again.
struct TCorners {
  std::int32_t Next[kShortList];
  std::int32_t Prev[kShortList];
  std::int32_t At[kShortList];
};

// Reads the corners of own's triangles at v into corners; false, with corners partly
// written, when the list is longer than kShortList or one of them names v more than once.
bool ReadCorners(std::int32_t v, TList own, const TTriangle* triangles, TCorners& corners) {
  const std::ptrdiff_t count = own.Last - own.First;
  if (count > kShortList) return false;
  std::fill(corners.Next, corners.Next + kShortList, -1);
  std::fill(corners.Prev, corners.Prev + kShortList, -1);
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const TTriangle& tri = triangles[own.First[i]];
    const int at0 = tri[0] == v;
    const int at1 = tri[1] == v;
    const int at2 = tri[2] == v;
    if (at0 + at1 + at2 != 1) return false;
    // Selected without a branch: which corner names v follows no pattern on most meshes.
    const int at = at1 + 2 * at2;
    corners.At[i] = at;
    corners.Next[i] = tri[kNextSlot[at]];
    corners.Prev[i] = tri[kNextSlot[kNextSlot[at]]];
  }
  return true;
}

// Bit j set for each entry j of corners whose triangle names b.
std::uint32_t EntriesNaming(const TCorners& corners, std::int32_t b) {
  const __m128i wanted = _mm_set1_epi32(b);
  std::uint32_t mask = 0;
  for (int g = 0; g < kShortList / 4; ++g) {
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(corners.Next + 4 * g));
    const __m128i prev = _mm_loadu_si128(reinterpret_cast<const __m128i*>(corners.Prev + 4 * g));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi32(next, wanted), _mm_cmpeq_epi32(prev, wanted));
    mask |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(hits))) << (4 * g);
  }
  return mask;
}

// Fills the slots at v of own's triangles from their corners: for entry i, the lowest other
// entry whose triangle names Next[i], the slot's far end.
void FillSlotsFromCorners(TList own, const TCorners& corners, TNeighbor* adjacency) {
  const std::ptrdiff_t count = own.Last - own.First;
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    const std::uint32_t others = EntriesNaming(corners, corners.Next[i]) & ~(1u << i);
    adjacency[own.First[i]].Neighbors[corners.At[i]] =
        others == 0 ? -1 : own.First[__builtin_ctz(others)];
  }
}

// Fills, for each triangle of v's incidence list (sorted), the Adjacency slots whose edge
// starts at v: the lowest other triangle of the list that also names the edge's far end.
// A triangle that names v more than once is listed that often; its slots are filled at its
// first entry. list_of(b) gives vertex b's list.
template <class ListOf>
void FillSlotsAt(std::int32_t v, TList own, const ListOf& list_of, const TTriangle* triangles,
                 TNeighbor* adjacency) {
  TCorners corners;
  if (ReadCorners(v, own, triangles, corners)) {
    FillSlotsFromCorners(own, corners, adjacency);
    return;
  }
  const bool long_list = own.Last - own.First > kLongList;
  const auto fill_slot = [&](std::int32_t t, const TTriangle& tri, int l) {
    const std::int32_t b = tri[kNextSlot[l]];
    TList search = own;
    std::int32_t other_end = b;
    if (long_list && b != v) {
      const TList far = list_of(b);
      if (far.Last - far.First < own.Last - own.First) {
        search = far;
        other_end = v;
      }
    }
    adjacency[t].Neighbors[l] = FirstOtherNaming(search, t, other_end, triangles);
  };
  for (const std::int32_t* p = own.First; p < own.Last; ++p) {
    const std::int32_t t = *p;
    if (p > own.First && p[-1] == t) continue;
    const TTriangle& tri = triangles[t];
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

// Lays out and fills the lists of incidence, whose Start and Items are sized for keys keys
// and every corner of the triangles; key_of(v) gives vertex v's key. The windows are
// shared out among the parts: each counts, lays out and fills only its own keys' lists.
template <class KeyOf>
void FillLists(const TIncidence& incidence, const TTriangle* triangles, std::int32_t triangle_count,
               std::int32_t keys, const KeyOf& key_of, TWorkers& workers) {
  // One part per thread: on a mesh in no particular order every window scans all triangles.
  const int parts = PartsFor(workers.Threads(), triangle_count, kMinPartTriangles);
  const int shift = WindowShift(keys, parts);
  const std::int32_t window_count = ((keys - 1) >> shift) + 1;
  const auto width = static_cast<std::uint32_t>(1) << shift;
  // Each window's span, from every part's slice of the triangles. Start[key + 1] is to
  // count the key's entries: a lone part counts them in the same pass, several count their
  // own windows' keys next.
  std::int32_t* start = incidence.Start;
  const bool count_in_spans = parts == 1;
  if (count_in_spans) std::fill(start, start + keys + 1, 0);
  TWindowSpan spans[kMaxParts][kMaxWindows];
  workers.Run(parts, [&](int p) {
    // Kept apart from spans until the end, so that no write to Start can touch them.
    TWindowSpan windows[kMaxWindows];
    std::fill(windows, windows + window_count, TWindowSpan{triangle_count, -1});
    const TSlice s = Slice(triangle_count, p, parts);
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
      for (int k = 0; k < 3; ++k) {
        const std::int32_t key = key_of(triangles[t][k]);
        if (count_in_spans) ++start[key + 1];
        TWindowSpan& window = windows[key >> shift];
        if (window.Last < 0) window.First = t;  // triangles come in increasing order
        window.Last = t;
      }
    }
    std::copy(windows, windows + window_count, spans[p]);
  });
  TWindowSpan windows[kMaxWindows];
  for (std::int32_t w = 0; w < window_count; ++w) {
    windows[w] = TWindowSpan{triangle_count, -1};
    for (int p = 0; p < parts; ++p) {
      windows[w].First = std::min(windows[w].First, spans[p][w].First);
      windows[w].Last = std::max(windows[w].Last, spans[p][w].Last);
    }
  }
  const auto for_windows = [&](int p, const auto& visit) {
    const TSlice s = Slice(window_count, p, parts);
    for (auto w = static_cast<std::int32_t>(s.First); w < s.Last; ++w) visit(w);
  };
  const auto scan = [&](std::int32_t w, const auto& visit) {
    const std::int32_t low = w << shift;
    const TWindowSpan span = windows[w];
    for (std::int32_t t = span.First; t <= span.Last; ++t) {
      for (int k = 0; k < 3; ++k) {
        const std::int32_t key = key_of(triangles[t][k]);
        if (static_cast<std::uint32_t>(key - low) < width) visit(key, t);
      }
    }
  };
  const auto keys_of = [&](std::int32_t w) {
    return TSlice{static_cast<std::int64_t>(w) << shift,
                  std::min<std::int64_t>((static_cast<std::int64_t>(w) + 1) << shift, keys)};
  };
  // Every window's total, after its keys are counted.
  std::int64_t totals[kMaxWindows];
  workers.Run(parts, [&](int p) {
    for_windows(p, [&](std::int32_t w) {
      const TSlice ks = keys_of(w);
      if (!count_in_spans) {
        std::fill(start + ks.First + 1, start + ks.Last + 1, 0);
        scan(w, [&](std::int32_t key, std::int32_t) { ++start[key + 1]; });
      }
      std::int64_t total = 0;
      for (std::int64_t key = ks.First; key < ks.Last; ++key) total += start[key + 1];
      totals[w] = total;
    });
  });
  std::int32_t base[kMaxWindows];
  std::int64_t offset = 0;
  for (std::int32_t w = 0; w < window_count; ++w) {
    base[w] = static_cast<std::int32_t>(offset);
    offset += totals[w];
  }
  start[0] = 0;
  // Layout and fill: each count becomes its list's offset; filling in triangle order keeps
  // every list sorted, and each Start[key + 1] ends at the end of its list, which is where
  // the next key's begins.
  std::int32_t* items = incidence.Items;
  workers.Run(parts, [&](int p) {
    for_windows(p, [&](std::int32_t w) {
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
}

// Fills the slots of every triangle at the keys [first, last) of the filled incidence lists.
template <class ListOf>
void FillSlotsOfKeys(std::int32_t first, std::int32_t last, const TIncidence& incidence,
                     const ListOf& list_of, const TTriangle* triangles, TNeighbor* adjacency,
                     std::int64_t corners) {
  const std::int32_t* start = incidence.Start;
  const std::int32_t* items = incidence.Items;
  const std::int32_t* named = incidence.Named;
  if (first >= last) return;
  std::int64_t ahead = start[first];
  for (std::int32_t key = first; key < last; ++key) {
    const std::int64_t fetch_end = std::min<std::int64_t>(start[key + 1] + kItemsAhead, corners);
    for (; ahead < fetch_end; ++ahead) {
      __builtin_prefetch(&triangles[items[ahead]]);
      __builtin_prefetch(&adjacency[items[ahead]], 1);
    }
    const std::int32_t v = named != nullptr ? named[key] : key;
    FillSlotsAt(v, TList{items + start[key], items + start[key + 1]}, list_of, triangles,
                adjacency);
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

std::int32_t TEngineCore::IncidenceKey(std::int32_t v) const {
  const std::int32_t* named = Incidence.Named;
  if (named == nullptr) return v;
  return static_cast<std::int32_t>(std::lower_bound(named, named + Length(named), v) - named);
}

void TEngineCore::FillIncidence() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  const TTriangle* triangles = CurrentMesh->Triangles;
  const TWorkersScope scope(CallWorkers, Workers());
  TWorkers& workers = scope.Get();
  const std::int32_t span = VertexSpan(triangles, triangle_count, workers);
  const std::int64_t corners = 3 * static_cast<std::int64_t>(triangle_count);
  Drop(Incidence.Named);
  if (span > corners) ListNamedVertices(Incidence.Named, triangles, triangle_count);
  const std::int32_t keys = Incidence.Named != nullptr ? Length(Incidence.Named) : span;
  SizeTable(Incidence.Start, keys == 0 ? 0 : static_cast<std::int64_t>(keys) + 1);
  SizeTable(Incidence.Items, corners);
  if (keys == 0) return;
  if (Incidence.Named == nullptr) {
    FillLists(
        Incidence, triangles, triangle_count, keys, [](std::int32_t v) { return v; }, workers);
  } else {
    FillLists(
        Incidence, triangles, triangle_count, keys,
        [this](std::int32_t v) { return IncidenceKey(v); }, workers);
  }
}

void TEngineCore::BuildAdjacency() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  const TTriangle* triangles = CurrentMesh->Triangles;
  const TWorkersScope scope(CallWorkers, Workers());
  TWorkers& workers = scope.Get();
  Corners = triangles;
  // One entry to spare: the set-up makes the array Links, whose Sentinel comes last.
  SizeTable(Adjacency, triangle_count == 0 ? 0 : std::int64_t{triangle_count} + 1);
  FillIncidence();
  const std::int32_t* start = Incidence.Start;
  const std::int32_t* items = Incidence.Items;
  const std::int32_t keys = start == nullptr ? 0 : Length(start) - 1;
  const std::int64_t corners = 3 * static_cast<std::int64_t>(triangle_count);
  const auto list_of = [&](std::int32_t b) {
    const std::int32_t key = IncidenceKey(b);
    return TList{items + start[key], items + start[key + 1]};
  };
  // Each slot is filled at the vertex its edge starts from, every list read in order; the
  // relation can be one-sided on a non-manifold edge. The parts take runs of keys with
  // about as many list entries each, and write disjoint slots.
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinPartTriangles);
  std::int32_t bounds[kMaxParts + 1];
  for (int p = 0; p <= parts; ++p) {
    bounds[p] = static_cast<std::int32_t>(
        std::lower_bound(start, start + keys, Slice(corners, p, parts).First) - start);
  }
  bounds[parts] = keys;
  workers.Run(parts, [&](int p) {
    FillSlotsOfKeys(bounds[p], bounds[p + 1], Incidence, list_of, triangles, Adjacency, corners);
  });
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(triangle_count, p, parts);
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
      const std::int32_t* n = Adjacency[t].Neighbors;
      Adjacency[t].FreeCount = (n[0] >= 0) + (n[1] >= 0) + (n[2] >= 0);
    }
  });
  Drop(Incidence.Items);
  Drop(Incidence.Start);
  Drop(Incidence.Named);
}

void TEngineCore::InitLinks() {
  const std::int32_t triangle_count = CurrentMesh->TriangleCount;
  const std::int64_t entries = std::int64_t{triangle_count} + 1;
  Drop(Links);
  // In the mesh's order Links is Adjacency but for the Sentinel where no neighbour is: the
  // array, which BuildAdjacency sized with an entry to spare, is made over in place, without
  // a copy or a second block.
  LinksInAdjacency = Renumber == nullptr && triangle_count > 0;
  if (LinksInAdjacency) {
    Links = Adjacency;
    Adjacency = nullptr;
  } else {
    SizeTable(Links, entries);
  }
  Sentinel = triangle_count;
  Links[Sentinel] = TNeighbor{{Sentinel, Sentinel, Sentinel}, UsedMark};
  const TWorkersScope scope(CallWorkers, Workers());
  TWorkers& workers = scope.Get();
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinPartTriangles);
  if (Renumber == nullptr) {
    workers.Run(parts, [&](int p) {
      const TSlice s = Slice(triangle_count, p, parts);
      for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
        for (std::int32_t& n : Links[t].Neighbors) {
          if (n < 0) n = Sentinel;
        }
      }
    });
    return;
  }
  const std::int32_t* number = Renumber;
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(triangle_count, p, parts);
    // The entries written and the numbers read lie anywhere; fetched ahead, they overlap.
    const auto fetch = [&](std::int64_t t) {
      if (t >= s.Last) return;
      __builtin_prefetch(&Links[number[t]], 1);
      for (const std::int32_t g : Adjacency[t].Neighbors) {
        if (g >= 0) __builtin_prefetch(&number[g]);
      }
    };
    for (std::int64_t t = s.First; t < s.First + kLinksAhead; ++t) fetch(t);
    FillLinks(
        s, Adjacency, Links, Sentinel, [&](std::int32_t t) { return number[t]; },
        [&](std::int32_t t) { fetch(static_cast<std::int64_t>(t) + kLinksAhead); });
  });
}

std::int32_t TEngineCore::OppositeVertex(std::int32_t t, std::int32_t k, std::int32_t a,
                                         std::int32_t b) const {
  const std::int32_t n = Adjacency[t].Neighbors[k];
  return n < 0 ? -1 : OffEdgeVertex(n, a, b);
}

}  // namespace lintavor
