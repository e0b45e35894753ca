// Locality renumbering: the check of the mesh's own order, the numbering by lowest vertex and
// the breadth-first one over Adjacency, and the renumbered copy of the corners.
#include "engine/reorder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/engine_core.h"
#include "engine/tables.h"
#include "engine/workers.h"

namespace lintavor {
namespace {

// Triangles sampled by PoorLocality, spread evenly over the mesh, and the fewest a worker
// takes: each sample is a cache miss, but a few thousand of them still cost well under a
// millisecond.
constexpr std::int32_t kLocalitySamples = 4096;
constexpr std::int64_t kMinSamplePart = 1024;

// The fewest triangles a worker of the renumbered copies is given.
constexpr std::int64_t kMinCopyPart = std::int64_t{1} << 15;

// How far ahead of the breadth-first scan the queue's Adjacency entries are fetched, and
// how far ahead the numbers of their neighbours, once those entries have arrived: on a mesh
// in no particular order each is a cache miss, and these overlap.
constexpr std::int32_t kAdjacencyAhead = 16;
constexpr std::int32_t kNumbersAhead = 8;

// Whether more than half of the slots of an even sample of triangles name a neighbour
// further than near_span away in the numbering number_of, a missing neighbour counting as
// near.
template <class NumberOf>
bool FarApart(const TNeighbor* adjacency, std::int32_t triangle_count, std::int64_t near_span,
              const NumberOf& number_of, TWorkers& workers) {
  const std::int64_t samples = std::min(triangle_count, kLocalitySamples);
  const int parts = PartsFor(workers.Threads(), samples, kMinSamplePart);
  std::int64_t far[kMaxParts];
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(samples, p, parts);
    std::int64_t count = 0;
    for (std::int64_t i = s.First; i < s.Last; ++i) {
      const std::int64_t t = i * triangle_count / samples;
      const std::int64_t at = number_of(t);
      for (const std::int32_t g : adjacency[t].Neighbors) {
        const std::int64_t distance = g < 0 ? 0 : std::abs(number_of(g) - at);
        count += distance > near_span;
      }
    }
    far[p] = count;
  });
  std::int64_t total = 0;
  for (int p = 0; p < parts; ++p) total += far[p];
  return 2 * total > 3 * samples;
}

// The most bands of vertex indices the numbering by vertices sorts the triangles into: one
// part's count of each stays in a core's cache.
constexpr std::int32_t kMaxVertexBands = 1 << 15;
// The fewest triangles per band on average, so that the counts by band take a few bytes per
// triangle at most.
constexpr std::int32_t kTrianglesPerBand = 16;
// The fewest bands a worker orders.
constexpr std::int64_t kMinBandPart = 256;

}  // namespace

bool TRenumbering::PoorLocality(const TNeighbor* adjacency, std::int32_t triangle_count,
                                TWorkers& workers) const {
  if (triangle_count == 0 || triangle_count < ReorderMinTriangles) return false;
  return FarApart(
      adjacency, triangle_count, ReorderNearSpan, [](std::int64_t t) { return t; }, workers);
}

void TRenumbering::FillRenumber(TTriangleSpan mesh, const TNeighbor* adjacency, TWorkers& workers) {
  const std::int32_t triangle_count = mesh.TriangleCount;
  SizeTable(Renumber, triangle_count);
  // Where far more vertex indices than corners exist, their order says little.
  if (mesh.VertexCount > 3 * static_cast<std::int64_t>(triangle_count)) {
    NumberBreadthFirst(adjacency, triangle_count, workers);
    return;
  }
  NumberByVertices(mesh, workers);
  const std::int32_t* number = Renumber;
  if (FarApart(
          adjacency, triangle_count, VertexOrderNearSpan,
          [number](std::int64_t t) { return std::int64_t{number[t]}; }, workers)) {
    NumberBreadthFirst(adjacency, triangle_count, workers);
  }
}

void TRenumbering::NumberByVertices(TTriangleSpan mesh, TWorkers& workers) {
  const std::int32_t triangle_count = mesh.TriangleCount;
  const TTriangleSpan triangles = mesh;
  std::int32_t* const number = Renumber;
  const std::int32_t vertices = std::max<std::int32_t>(mesh.VertexCount, 1);
  const std::int32_t most_bands =
      std::clamp(triangle_count / kTrianglesPerBand, 1, kMaxVertexBands);
  int shift = 0;
  while (((vertices - 1) >> shift) + 1 > most_bands) ++shift;
  const std::int32_t bands = ((vertices - 1) >> shift) + 1;
  const int parts = PartsFor(workers.Threads(), triangle_count, kMinCopyPart);
  const std::int32_t width = std::int32_t{1} << shift;
  const int band_parts = PartsFor(2 * workers.Threads(), bands, kMinBandPart);
  // A row of counts for each part, one of the bands' first numbers ended by the count, and
  // a row of counts of the vertices of a band for each part that orders the bands.
  const std::int64_t band_rows = static_cast<std::int64_t>(parts + 1) * bands + 1;
  SizeTable(RenumberCounts, band_rows + static_cast<std::int64_t>(band_parts) * width);
  std::int32_t* const counts = RenumberCounts;
  std::int32_t* const band_first = counts + static_cast<std::int64_t>(parts) * bands;
  const auto lowest = [&](std::int32_t t) {
    const TCorners tri = triangles[t];
    return std::min({tri[0], tri[1], tri[2]});
  };
  workers.Run(parts, [&](int p) {
    std::int32_t* const own = counts + static_cast<std::int64_t>(p) * bands;
    std::fill(own, own + bands, 0);
    const TSlice s = Slice(triangle_count, p, parts);
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) ++own[lowest(t) >> shift];
  });
  // Band by band, and within a band part by part: each part's triangles of a band then take
  // numbers in increasing order, after those of the parts before it.
  std::int32_t at = 0;
  for (std::int32_t b = 0; b < bands; ++b) {
    band_first[b] = at;
    for (int p = 0; p < parts; ++p) {
      std::int32_t& count = counts[static_cast<std::int64_t>(p) * bands + b];
      const std::int32_t first = at;
      at += count;
      count = first;
    }
  }
  band_first[bands] = at;
  // Each band's triangles in increasing order, each with its lowest vertex in the high half.
  SizeTable(RenumberKeys, triangle_count);
  std::uint64_t* const keys = RenumberKeys;
  workers.Run(parts, [&](int p) {
    std::int32_t* const own = counts + static_cast<std::int64_t>(p) * bands;
    const TSlice s = Slice(triangle_count, p, parts);
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
      const std::int32_t v = lowest(t);
      keys[own[v >> shift]++] = static_cast<std::uint64_t>(v) << 32 | static_cast<std::uint32_t>(t);
    }
  });
  // Within a band, by the lowest vertex itself, ties in increasing order as the band lists
  // them: a strip's steps then mostly go to the next entries of the tables, which the
  // processor fetches before they are asked for.
  workers.Run(band_parts, [&](int p) {
    std::int32_t* const offsets = counts + band_rows + static_cast<std::int64_t>(p) * width;
    const TSlice s = Slice(bands, p, band_parts);
    for (auto b = static_cast<std::int32_t>(s.First); b < s.Last; ++b) {
      const std::int32_t first = band_first[b];
      const std::int32_t last = band_first[b + 1];
      const auto vertex_of = [&](std::int32_t i) {
        return static_cast<std::int32_t>(keys[i] >> 32) & (width - 1);
      };
      const auto triangle_of = [&](std::int32_t i) { return static_cast<std::int32_t>(keys[i]); };
      if (last - first <= 1) {
        if (last > first) number[triangle_of(first)] = first;
        continue;
      }
      std::fill(offsets, offsets + width, 0);
      for (std::int32_t i = first; i < last; ++i) ++offsets[vertex_of(i)];
      std::int32_t next = first;
      for (std::int32_t v = 0; v < width; ++v) {
        const std::int32_t count = offsets[v];
        offsets[v] = next;
        next += count;
      }
      for (std::int32_t i = first; i < last; ++i) number[triangle_of(i)] = offsets[vertex_of(i)]++;
    }
  });
  Drop(RenumberKeys);
  Drop(RenumberCounts);
}

void TRenumbering::NumberBreadthFirst(const TNeighbor* adjacency, std::int32_t triangle_count,
                                      TWorkers& workers) {
  std::int32_t* const number = Renumber;
  {
    const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinCopyPart);
    workers.Run(parts, [&](int p) {
      const TSlice s = Slice(triangle_count, p, parts);
      std::fill(number + s.First, number + s.Last, -1);
    });
  }
  // The queue holds the triangles in the order they are numbered, so its entries ahead of
  // the scan are known early enough to fetch what they will read.
  SizeTable(RenumberQueue, triangle_count);
  std::int32_t* const queue = RenumberQueue;
  std::int32_t head = 0;
  std::int32_t tail = 0;
  std::int32_t seed = 0;
  while (head < triangle_count) {
    if (head == tail) {
      while (number[seed] >= 0) ++seed;
      number[seed] = tail;
      queue[tail++] = seed;
    }
    if (head + kAdjacencyAhead < tail)
      __builtin_prefetch(&adjacency[queue[head + kAdjacencyAhead]]);
    if (head + kNumbersAhead < tail) {
      for (const std::int32_t g : adjacency[queue[head + kNumbersAhead]].Neighbors) {
        if (g >= 0) __builtin_prefetch(&number[g], 1);
      }
    }
    for (const std::int32_t g : adjacency[queue[head]].Neighbors) {
      if (g >= 0 && number[g] < 0) {
        number[g] = tail;
        queue[tail++] = g;
      }
    }
    ++head;
  }
  Drop(RenumberQueue);
}

void TRenumbering::FillCornerCopy(TTriangleSpan mesh, TWorkers& workers) {
  const std::int32_t triangle_count = mesh.TriangleCount;
  SizeTable(CornerCopy, 3 * static_cast<std::int64_t>(triangle_count));
  const std::int32_t* const number = Renumber;
  std::int32_t* const copy = CornerCopy;
  const int parts = PartsFor(2 * workers.Threads(), triangle_count, kMinCopyPart);
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(triangle_count, p, parts);
    for (auto t = static_cast<std::int32_t>(s.First); t < s.Last; ++t) {
      std::copy_n(mesh.At(t), 3, copy + 3 * static_cast<std::ptrdiff_t>(number[t]));
    }
  });
}

void TRenumbering::ReleaseRenumber() noexcept { Drop(Renumber); }

void TRenumbering::ReleaseCornerCopy() noexcept { Drop(CornerCopy); }

void TRenumbering::Release() noexcept {
  Drop(CornerCopy);
  Drop(Renumber);
  Drop(RenumberQueue);
  Drop(RenumberCounts);
  Drop(RenumberKeys);
}

}  // namespace lintavor
