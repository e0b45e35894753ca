// The triangle adjacency: across every edge slot of every triangle the neighbour that
// shares the edge, the table the builder makes over into its working copy Links.
#pragma once

#include <cstdint>

#include "engine/incidence.h"
#include "engine/triangle_span.h"

namespace lintavor {

class TWorkers;

// The triangles across edge slots 0, 1, 2 and the triangle's count of free neighbours.
struct TNeighbor {
  std::int32_t Neighbors[3];
  std::int32_t FreeCount;
};
using ANeighbor = TNeighbor*;

// A dynamic array of TriangleCount entries and one to spare; -1 where there is no
// neighbour. Links may take the array over for a run and give it back at the run's end,
// for the next run to fill anew without asking the heap for fresh pages.
class TAdjacency {
 public:
  TAdjacency() = default;
  ~TAdjacency() { Release(); }
  // The table owns its array; a copy would release it twice.
  TAdjacency(const TAdjacency&) = delete;
  TAdjacency& operator=(const TAdjacency&) = delete;

  // Sizes and fills the table from triangles, whose vertex indices are 0 or more: across
  // each slot, the lowest-numbered other triangle that names both ends of its edge, or -1.
  // incidence is filled, its lists held as holding says, and released inside, on workers.
  void Build(TTriangleSpan triangles, TIncidence& incidence, TWorkers& workers,
             TListHolding holding);

  // The array, null before Build, after Release and while Links holds it.
  TNeighbor* Table() const { return table_; }

  // Hands the array over to links, to be made over in place; Table() is null until TakeBack.
  void HandOver(ANeighbor& links) {
    links = table_;
    table_ = nullptr;
    handed_over_ = true;
  }
  // Takes back from links the array handed over, which links then no longer names; nothing
  // when none was handed over.
  void TakeBack(ANeighbor& links) {
    if (handed_over_) {
      table_ = links;
      links = nullptr;
      handed_over_ = false;
    }
  }

  // Releases the array, when it is allocated and not handed over; Links releases its own.
  void Release() noexcept;

 private:
  TNeighbor* table_ = nullptr;
  bool handed_over_ = false;  // links holds the array Build filled
};

}  // namespace lintavor
