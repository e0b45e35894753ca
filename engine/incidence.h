// The incidence lists: at every vertex the triangles that name it, the first step of the
// triangle adjacency (engine/adjacency.h).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/triangle_span.h"

namespace lintavor {

class TWorkers;

// How many lists a fill holds at once: all of them, or on a banded mesh batches of about a
// third of them, in a third of the room and for one more pass over the triangles.
enum class TListHolding { kAll, kBatches };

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

  // Lists at every vertex up to the highest one named the triangles that name it, in
  // increasing order, in two arrays sized once, on workers.
  void Fill(TTriangleSpan triangles, TWorkers& workers);

  // Receives the keys [first_key, last_key) whose lists Items holds.
  using TVisitKeys = std::function<void(std::int32_t first_key, std::int32_t last_key)>;

  // The same lists in batches of consecutive keys, each handed to visit while it is held:
  // with kBatches, on a mesh whose triangles come in bands, Items holds about a third of
  // the corners at a time; otherwise all of them in one batch. After a batch, the lists of
  // keys outside it are not to be read.
  void FillInBatches(TTriangleSpan triangles, TWorkers& workers, TListHolding holding,
                     const TVisitKeys& visit);

  // Sizes Items for entries list entries; the fill calls it once it knows how many.
  void SizeItems(std::int64_t entries);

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
  std::int32_t* items_ = nullptr;  // dynamic array of a batch's list entries
  std::int32_t* named_ = nullptr;  // dynamic array of the distinct vertices named, or null

  // Fill and FillInBatches: at most batches batches.
  void Fill(TTriangleSpan triangles, TWorkers& workers, int batches, const TVisitKeys& visit);
};

}  // namespace lintavor
