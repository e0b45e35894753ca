// One library call's run of the engine: the checks of a triangle list, the strips the
// module's engine builds for it, and the guard that turns every failure into a result code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "api/allocator.h"
#include "lintavor/lintavor.h"
#include "mesh/Deklarace.h"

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

struct TMeshRelease {
  void operator()(TTriStrips* mesh) const { ReleaseTriStrips(mesh); }
};
using TMeshPtr = std::unique_ptr<TTriStrips, TMeshRelease>;

// A mesh of the checked, non-empty triangle list covered with strips by method, the colours
// drawn from seed: the engine's run on a copy of the triangles, with a TEngine of this
// call's own on the threads the call reads once. Everything else it took is released, the
// triangles included.
template <class Index>
TMeshPtr BuildStrips(const Index* indices, std::size_t index_count, std::size_t vertex_count,
                     int method, std::uint64_t seed);

// Runs body (returning a result code) on this call's heap; no exception leaves.
template <class Body>
int Guarded(Body&& body) noexcept {
  TCallHeap heap;
  try {
    return body();
  } catch (const std::range_error&) {
    // Besides memory, the engine refuses only sizes its arrays cannot hold; the checks
    // before the run have refused every other input it would.
    return LINTAVOR_E_TOO_LARGE;
  } catch (...) {
    // std::bad_alloc, or whatever a caller's allocate function throws.
    return LINTAVOR_E_OUT_OF_MEMORY;
  }
}

}  // namespace lintavor::api
