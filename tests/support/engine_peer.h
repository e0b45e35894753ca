// The engine's internals for tests and benchmarks: a TEngine's working tables and the steps
// of a run, which its contract keeps private.
#pragma once

#include "engine/Lintavor_main.h"

namespace lintavor {

struct TEnginePeer {
  static TEngineCore& Core(TEngine& engine) { return engine; }
  static const TEngineCore& Core(const TEngine& engine) { return engine; }
};

}  // namespace lintavor
