// The incidence lists: at every vertex the triangles that name it, the first step of the
// triangle adjacency (engine/engine_core.h's BuildAdjacency).
#pragma once

#include <cstdint>

#include "mesh/Deklarace.h"

namespace lintavor {

class TWorkers;

// The triangles that name each vertex, every list in one array laid out by a counting pass.
// Vertex v's list is Items[Start[key]] to Items[Start[key + 1] - 1], in increasing order, a
// triangle that names v twice listed twice. The key is v itself, and the table ends at the
// highest vertex index named (Start has that index + 2 entries, none without triangles);
// when the indices named are too sparse for that (more of them than corners), Named holds
// the distinct ones in increasing order and v's key is its position there, so that no table
// grows with an index that only a few triangles name.
class TIncidence {
 public:
  TIncidence() = default;
  ~TIncidence() { Release(); }
  // The lists own their arrays; a copy would release them twice.
  TIncidence(const TIncidence&) = delete;
  TIncidence& operator=(const TIncidence&) = delete;

  // Lists at every vertex up to the highest one named the triangles of the first
  // triangle_count of triangles that name it, in increasing order, in two arrays sized
  // once, on workers.
  void Fill(const TTriangle* triangles, std::int32_t triangle_count, TWorkers& workers);

  // The position of vertex v's list in Start; v must be named by a triangle.
  std::int32_t Key(std::int32_t v) const;

  // Releases the three arrays, those that are allocated.
  void Release() noexcept;

  // The arrays, null before Fill and after Release; Named null too where the keys are the
  // vertices themselves. The fill writes the lists through them.
  std::int32_t* Start() const { return start_; }
  std::int32_t* Items() const { return items_; }
  const std::int32_t* Named() const { return named_; }

 private:
  std::int32_t* start_ = nullptr;  // dynamic array of offsets into Items
  std::int32_t* items_ = nullptr;  // dynamic array of 3 * TriangleCount triangle indices
  std::int32_t* named_ = nullptr;  // dynamic array of the distinct vertices named, or null
};

}  // namespace lintavor
