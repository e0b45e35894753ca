// One library call's run of the engine: the checks of a triangle list, the strips the
// module's engine builds for it, and the guard that turns every failure into a result code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "api/allocator.h"
#include "engine/strip_sink.h"
#include "lintavor/lintavor.h"
#include "mesh/size_refusal.h"

namespace lintavor::api {

// The most vertices a call with Index indices takes.
template <class Index>
constexpr std::size_t kMaxVertices = sizeof(Index) == 2 ? LINTAVOR_MAX_VERTICES16
                                                        : LINTAVOR_MAX_VERTICES;

// LINTAVOR_OK, or the first of the method, count, size, range and restart checks that the
// triangle list fails; restart is null for the forms without a restart index. The pointers
// are checked by the caller. Index is unsigned int or unsigned short.
template <class Index>
int CheckTriangles(const Index* indices, std::size_t index_count, std::size_t vertex_count,
                   int method, const Index* restart);

// Covers the checked, non-empty triangle list with strips by method and hands them to sink,
// the colours drawn from seed: the engine's run on the indices where they lie (16-bit ones
// widened into a copy), with a TEngine of this call's own on the threads the call reads
// once (none besides its own below 2^18 triangles). Everything it took is released.
template <class Index>
void BuildStrips(const Index* indices, std::size_t index_count, std::size_t vertex_count,
                 int method, std::uint64_t seed, TStripSink& sink);

// Runs body (returning a result code) on this call's heap; no exception leaves.
template <class Body>
int Guarded(Body&& body) noexcept {
  TCallHeap heap;
  try {
    return body();
  } catch (const TSizeRefusal&) {
    // Besides memory, the engine refuses only sizes its arrays cannot hold; the checks
    // before the run have refused every other input it would.
    return LINTAVOR_E_TOO_LARGE;
  } catch (...) {
    // std::bad_alloc, or whatever a caller's allocate function throws.
    return LINTAVOR_E_OUT_OF_MEMORY;
  }
}

}  // namespace lintavor::api
