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

// LINTAVOR_OK, or the first of the method, count, size, range and restart checks that the
// triangle list fails; restart is null for the forms without a restart index. The pointers
// are checked by the caller.
int CheckTriangles(const unsigned int* indices, std::size_t index_count, std::size_t vertex_count,
                   int method, const unsigned int* restart);

struct TMeshRelease {
  void operator()(TTriStrips* mesh) const { ReleaseTriStrips(mesh); }
};
using TMeshPtr = std::unique_ptr<TTriStrips, TMeshRelease>;

// A mesh of the checked triangle list covered with strips by method, the colours drawn from
// seed: the engine's run on a copy of the triangles, with a TEngine of this call's own.
// Everything else it took is released, the triangles included.
TMeshPtr BuildStrips(const unsigned int* indices, std::size_t index_count, std::size_t vertex_count,
                     int method, std::uint64_t seed);

// The strips of a mesh laid end to end, as the index buffer forms read them: strip s is
// Vertices[Offsets[s]] to Vertices[Offsets[s + 1] - 1]. Both arrays are the call's.
struct TFlatStrips {
  std::uint32_t* Vertices = nullptr;
  std::size_t* Offsets = nullptr;
  std::size_t StripCount = 0;
  TFlatStrips() = default;
  ~TFlatStrips();
  TFlatStrips(const TFlatStrips&) = delete;
  TFlatStrips& operator=(const TFlatStrips&) = delete;
};

// The counted strips of mesh, laid end to end into flat.
void Flatten(const TTriStrips& mesh, TFlatStrips& flat);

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
