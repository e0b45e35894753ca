// Where a run's strips go as the builder makes them: the module's records (the engine's
// own sink, behind TEngine::MakeStrips(mesh, method)) or a program's index buffer.
#pragma once

#include <cstdint>

#include "engine/engine_core.h"
#include "engine/random.h"

namespace lintavor {

// One component of a strip's colour: three draws per strip, in strip order.
inline float DrawColorComponent(TRandom& random) {
  return static_cast<float>(random.Next() / 3 + 0.5);
}

// The builder asks Open for strips 0, 1, 2, ... in turn and hands each back to Close when
// it ends. Open gives the empty open strip: the list its vertices are written to, which
// grows through its Entry as AddStripVertex says, or has room for every vertex a strip of
// the run can hold when Entry is null (Growth.Next then lies past any count). random is
// the run's colour generator; a sink that colours its strips draws from it as it opens
// them. Either may throw std::bad_alloc.
class TStripSink {
 public:
  virtual TOpenStrip Open(std::int32_t i, TRandom& random) = 0;
  virtual void Close(TOpenStrip& strip) = 0;

 protected:
  ~TStripSink() = default;
};

// Growth.Next of a list with room for every vertex: never reached.
constexpr TVertexGrowth kNoGrowth{0, INT32_MAX};

}  // namespace lintavor
