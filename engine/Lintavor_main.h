// The stripification engine: covers the triangles of a TTriStrips mesh with triangle strips.
//
// A run computes which triangle lies across each edge of every triangle, keeps the unplaced
// triangles in buckets by their number of free neighbours, and grows strips greedily from a
// triangle with the fewest free neighbours, asking one of the five selection methods
// (engine/methods.h) which neighbour comes next. A strip goes on into a neighbour only when
// its newest three vertices then form exactly that triangle, so the strips hold every
// triangle of the mesh once and nothing else; each triangle keeps its winding wherever the
// mesh is consistently oriented around it. Every strip gets a random light colour.
//
// A TEngine holds the working tables of its runs and keeps them from one run to the next;
// it is not re-entrant, and one run happens at a time. Its tables come from the shared heap.
#pragma once

#include <cstdint>

#include "engine/engine_core.h"
#include "engine/methods.h"
#include "engine/strip_sink.h"
#include "engine/triangle_span.h"
#include "mesh/Deklarace.h"

namespace lintavor {

// The largest TriangleCount a run accepts: with more, the neighbour table's sentinel, lowered
// three times per placed triangle, could fall low enough to read as a free triangle.
constexpr std::int32_t kMaxTriangleCount = 357913939;

class TEngine : private TEngineCore {
 public:
  // MakeStrips(mesh, method) covers mesh (not null; the caller keeps it) with strips by
  // method 0 to 4 and writes its StripCount and Strips, which the caller hands over empty.
  // Throws std::range_error, before anything changes, for a method outside 0 to 4, a negative
  // VertexCount or TriangleCount, a TriangleCount above kMaxTriangleCount (a TSizeRefusal, as
  // is a table too long for a dynamic array) or above the triangles that Triangles holds, or
  // a vertex index outside 0 to VertexCount - 1. Throws std::bad_alloc when the shared heap
  // fails; the mesh then holds the strips built so far, the open one counted.
  //
  // MakeStrips(mesh, method, workers): the same on workers, the worker threads of the
  // caller's call (engine/workers.h), so that the call's other phases and the run's share one
  // set. They are dismissed once the run's last phase that splits its work is done, while the
  // strips are built on the calling thread; the caller's workers object still joins them. The
  // strips do not depend on them.
  //
  // MakeStrips(triangles, method, sink, workers): the same on workers on the triangles of a
  // span, read where they lie, the strips handed to sink one by one as they are built; no
  // record is read or written. The same refusals but for the record's length; a failure
  // leaves in sink the strips closed so far.
  using TEngineCore::MakeStrips;

  // Releases the working tables kept from the last run; the next run makes them anew. The
  // destructor releases them too.
  using TEngineCore::ReleaseTables;

  // Every later run seeds the colour generator from seed instead of the clock, so that its
  // colours are the same on every run and platform.
  using TEngineCore::SeedRandom;

  // The threads that a run's phases whose result does not depend on them may use
  // (engine/workers.h): Threads when it is 1 or more, else LINTAVOR_THREADS from the
  // environment or the machine's hardware threads, at most 8. The strips are the same.
  using TEngineCore::Threads;
};

}  // namespace lintavor
