#include "api/run.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "api/threads.h"
#include "engine/Lintavor_main.h"
#include "engine/methods.h"
#include "engine/triangle_span.h"
#include "engine/workers.h"

namespace lintavor::api {
namespace {

// Widens the checked 16-bit indices into corners, which has room for index_count entries.
void WidenTriangles(std::int32_t* corners, const unsigned short* indices, std::size_t index_count,
                    TWorkers& workers) {
  constexpr std::int64_t kMinPart = std::int64_t{1} << 18;
  const auto n = static_cast<std::int64_t>(index_count);
  const int parts = PartsFor(2 * workers.Threads(), n, kMinPart);
  workers.Run(parts, [&](int p) {
    const TSlice s = Slice(n, p, parts);
    std::copy(indices + s.First, indices + s.Last, corners + s.First);
  });
}

// The engine's run on triangles with a TEngine of this call's own.
void RunEngine(TTriangleSpan triangles, int method, std::uint64_t seed, TStripSink& sink,
               int threads, TWorkers& workers) {
  TEngine engine;
  // Set, so that no phase asks the environment.
  engine.Threads = threads;
  engine.SeedRandom(seed);
  engine.MakeStrips(triangles, method, sink, workers);
}

// Below this many triangles a call runs on its own thread, whatever the count set: sharing
// its phases out costs more than they save there (on 180 k to 200 k triangles, grids and
// real meshes alike, 2 to 8 threads took 1.1 to 1.6 times one thread's time; from about
// 500 k on they save).
constexpr std::int32_t kMinThreadedTriangles = 1 << 18;

}  // namespace

// The header's method numbers go to the engine as they are: they are its method indices.
static_assert(LINTAVOR_RN == kRN && LINTAVOR_LNRN == kLNRN && LINTAVOR_LS == kLS &&
              LINTAVOR_LNLN == kLNLN && LINTAVOR_LNLS == kLNLS &&
              LINTAVOR_LNLS + 1 == kMethodCount);

template <class Index>
int CheckTriangles(const Index* indices, std::size_t index_count, std::size_t vertex_count,
                   int method, const Index* restart) {
  if (method < LINTAVOR_RN || method > LINTAVOR_LNLS) return LINTAVOR_E_METHOD;
  if (index_count % 3 != 0) return LINTAVOR_E_INDEX_COUNT;
  if (index_count / 3 > LINTAVOR_MAX_TRIANGLES || vertex_count > kMaxVertices<Index>) {
    return LINTAVOR_E_TOO_LARGE;
  }
  // One pass for both checks, without an early exit, so that the loop stays branch-free; a
  // restart index at or above vertex_count is found out of range first anyway.
  // In 32 bits, which vectorise: vertex_count is at most 2^31 - 1 here.
  const auto limit = static_cast<std::uint32_t>(vertex_count);
  const std::uint32_t restart_index = restart == nullptr ? limit : *restart;
  std::uint32_t outside = 0;
  std::uint32_t restarts = 0;
  for (std::size_t k = 0; k < index_count; ++k) {
    const std::uint32_t i = indices[k];
    outside |= static_cast<std::uint32_t>(i >= limit);
    restarts |= static_cast<std::uint32_t>(i == restart_index);
  }
  if (outside) return LINTAVOR_E_INDEX_RANGE;
  return restarts ? LINTAVOR_E_RESTART_INDEX : LINTAVOR_OK;
}

template <class Index>
void BuildStrips(const Index* indices, std::size_t index_count, std::size_t vertex_count,
                 int method, std::uint64_t seed, TStripSink& sink) {
  static_assert(kMaxTriangleCount == LINTAVOR_MAX_TRIANGLES);
  const auto triangle_count = static_cast<std::int32_t>(index_count / 3);
  const auto vertices = static_cast<std::int32_t>(vertex_count);
  // One set of workers for the widening and every phase of the run.
  const int threads = triangle_count < kMinThreadedTriangles ? 1 : CallThreads();
  TWorkers workers(threads);
  if constexpr (sizeof(Index) == sizeof(std::int32_t)) {
    // Read where they lie: unsigned int and its signed counterpart may name the same
    // storage, and every checked index is below vertex_count, which fits 31 bits.
    static_assert(std::is_same_v<std::int32_t, int>);
    RunEngine(
        TTriangleSpan{reinterpret_cast<const std::int32_t*>(indices), triangle_count, vertices},
        method, seed, sink, threads, workers);
  } else {
    struct TRelease {
      void operator()(std::int32_t* corners) const { Drop(corners); }
    };
    std::int32_t* widened = nullptr;
    SetLengthForOverwrite(widened, static_cast<std::int64_t>(index_count));
    const std::unique_ptr<std::int32_t, TRelease> corners(widened);
    WidenTriangles(widened, indices, index_count, workers);
    RunEngine(TTriangleSpan{widened, triangle_count, vertices}, method, seed, sink, threads,
              workers);
  }
}

template int CheckTriangles(const unsigned int*, std::size_t, std::size_t, int,
                            const unsigned int*);
template int CheckTriangles(const unsigned short*, std::size_t, std::size_t, int,
                            const unsigned short*);
template void BuildStrips(const unsigned int*, std::size_t, std::size_t, int, std::uint64_t,
                          TStripSink&);
template void BuildStrips(const unsigned short*, std::size_t, std::size_t, int, std::uint64_t,
                          TStripSink&);

}  // namespace lintavor::api
