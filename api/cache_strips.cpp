// Strips grown for a vertex cache, as one index buffer cut by a restart index or joined.
#include <cstdint>
#include <cstdlib>

#include "api/allocator.h"
#include "api/run.h"
#include "engine/cache_strips.h"

namespace lintavor::api {
namespace {

int StripifyCache(TStripForm form, unsigned int* destination, size_t* written,
                  const unsigned int* indices, size_t index_count, size_t vertex_count,
                  unsigned int cache_size, unsigned int restart_index) {
  if (written == nullptr || (index_count > 0 && (destination == nullptr || indices == nullptr))) {
    return LINTAVOR_E_NULL_ARGUMENT;
  }
  if (cache_size < kMinCacheSize || cache_size > kMaxCacheSize) return LINTAVOR_E_CACHE_SIZE;
  // The triangle checks are the other calls'; any method passes theirs.
  const int checked = CheckTriangles(indices, index_count, vertex_count, LINTAVOR_RN,
                                     form == TStripForm::kRestart ? &restart_index : nullptr);
  if (checked != LINTAVOR_OK) return checked;
  if (index_count == 0) {
    *written = 0;
    return LINTAVOR_OK;
  }
  return Guarded([&] {
    const std::size_t bytes = CacheStripsScratchBytes(index_count, vertex_count);
    const TAllocator& allocator = CallAllocator();
    void* scratch = allocator.Allocate != nullptr ? allocator.Allocate(bytes) : std::malloc(bytes);
    if (scratch == nullptr) return LINTAVOR_E_OUT_OF_MEMORY;
    static_assert(sizeof(unsigned int) == sizeof(std::uint32_t));
    *written = MakeCacheStrips(reinterpret_cast<std::uint32_t*>(destination),
                               reinterpret_cast<const std::uint32_t*>(indices), index_count,
                               vertex_count, cache_size, form, restart_index, scratch);
    if (allocator.Deallocate != nullptr) {
      allocator.Deallocate(scratch);
    } else {
      std::free(scratch);
    }
    return LINTAVOR_OK;
  });
}

}  // namespace
}  // namespace lintavor::api

extern "C" int lintavor_stripify_cache(unsigned int* destination, size_t* written,
                                       const unsigned int* indices, size_t index_count,
                                       size_t vertex_count, unsigned int cache_size,
                                       unsigned int restart_index) {
  return lintavor::api::StripifyCache(lintavor::TStripForm::kRestart, destination, written, indices,
                                      index_count, vertex_count, cache_size, restart_index);
}

extern "C" int lintavor_stripify_cache_joined(unsigned int* destination, size_t* written,
                                              const unsigned int* indices, size_t index_count,
                                              size_t vertex_count, unsigned int cache_size) {
  return lintavor::api::StripifyCache(lintavor::TStripForm::kJoined, destination, written, indices,
                                      index_count, vertex_count, cache_size, 0);
}
