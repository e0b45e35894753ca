// Strips grown for a vertex cache, as one index buffer cut by a restart index or joined.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "api/allocator.h"
#include "api/run.h"
#include "engine/cache_strips.h"

namespace lintavor::api {
namespace {

// The call's one block of working memory, from the allocator of the call.
class TScratch {
 public:
  explicit TScratch(std::size_t bytes) : allocator_(CallAllocator()) {
    block_ = allocator_.Allocate != nullptr ? allocator_.Allocate(bytes) : std::malloc(bytes);
  }
  ~TScratch() {
    if (block_ == nullptr) return;
    if (allocator_.Deallocate != nullptr) {
      allocator_.Deallocate(block_);
    } else {
      std::free(block_);
    }
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  unsigned char* Bytes() const { return static_cast<unsigned char*>(block_); }

 private:
  TAllocator allocator_;
  void* block_ = nullptr;
};

constexpr std::size_t kNoRoom = std::numeric_limits<std::size_t>::max();

// a + b and 4 a, or SIZE_MAX when that does not fit: an allocation that then fails.
std::size_t Sum(std::size_t a, std::size_t b) { return a > kNoRoom - b ? kNoRoom : a + b; }
std::size_t Words(std::size_t a) { return a > kNoRoom / 4 ? kNoRoom : 4 * a; }

// Where the 16-bit calls' 32-bit copies start: past the engine's part, aligned for them.
std::size_t WideOffset(std::size_t engine_bytes) { return Sum(engine_bytes, 3) / 4 * 4; }

// The strips of checked triangles into destination. 32-bit indices go straight through;
// 16-bit ones are widened into the scratch block first and the strips narrowed after.
template <class Index>
std::size_t WriteStrips(Index* destination, const Index* indices, std::size_t index_count,
                        std::size_t vertex_count, unsigned cache_size, TStripForm form,
                        Index restart_index, TScratch& scratch, std::size_t engine_bytes) {
  if constexpr (std::is_same_v<Index, unsigned int>) {
    static_assert(sizeof(unsigned int) == sizeof(std::uint32_t));
    return MakeCacheStrips(reinterpret_cast<std::uint32_t*>(destination),
                           reinterpret_cast<const std::uint32_t*>(indices), index_count,
                           vertex_count, cache_size, form, restart_index, scratch.Bytes());
  } else {
    auto* wide = reinterpret_cast<std::uint32_t*>(scratch.Bytes() + WideOffset(engine_bytes));
    std::uint32_t* strips = wide + index_count;
    for (std::size_t i = 0; i < index_count; ++i) wide[i] = indices[i];
    const std::size_t written = MakeCacheStrips(strips, wide, index_count, vertex_count, cache_size,
                                                form, restart_index, scratch.Bytes());
    // Every index written is an input index or the restart index, so each fits.
    for (std::size_t i = 0; i < written; ++i) destination[i] = static_cast<Index>(strips[i]);
    return written;
  }
}

template <class Index>
int StripifyCache(TStripForm form, Index* destination, size_t* written, const Index* indices,
                  size_t index_count, size_t vertex_count, unsigned int cache_size,
                  Index restart_index) {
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
    const std::size_t engine_bytes = CacheStripsScratchBytes(index_count, vertex_count);
    // 16-bit calls also widen the indices and take the strips in 32 bits.
    const std::size_t bytes =
        std::is_same_v<Index, unsigned int>
            ? engine_bytes
            : Sum(WideOffset(engine_bytes),
                  Sum(Words(index_count), Words(CacheStripsBound(index_count))));
    TScratch scratch(bytes);
    if (scratch.Bytes() == nullptr) return LINTAVOR_E_OUT_OF_MEMORY;
    *written = WriteStrips(destination, indices, index_count, vertex_count, cache_size, form,
                           restart_index, scratch, engine_bytes);
    return LINTAVOR_OK;
  });
}

}  // namespace
}  // namespace lintavor::api

using lintavor::TStripForm;
using lintavor::api::StripifyCache;

extern "C" int lintavor_stripify_cache(unsigned int* destination, size_t* written,
                                       const unsigned int* indices, size_t index_count,
                                       size_t vertex_count, unsigned int cache_size,
                                       unsigned int restart_index) {
  return StripifyCache(TStripForm::kRestart, destination, written, indices, index_count,
                       vertex_count, cache_size, restart_index);
}

extern "C" int lintavor_stripify_cache_joined(unsigned int* destination, size_t* written,
                                              const unsigned int* indices, size_t index_count,
                                              size_t vertex_count, unsigned int cache_size) {
  return StripifyCache(TStripForm::kJoined, destination, written, indices, index_count,
                       vertex_count, cache_size, 0u);
}

extern "C" int lintavor_stripify_cache16(unsigned short* destination, size_t* written,
                                         const unsigned short* indices, size_t index_count,
                                         size_t vertex_count, unsigned int cache_size,
                                         unsigned short restart_index) {
  return StripifyCache(TStripForm::kRestart, destination, written, indices, index_count,
                       vertex_count, cache_size, restart_index);
}

extern "C" int lintavor_stripify_cache_joined16(unsigned short* destination, size_t* written,
                                                const unsigned short* indices, size_t index_count,
                                                size_t vertex_count, unsigned int cache_size) {
  return StripifyCache(TStripForm::kJoined, destination, written, indices, index_count,
                       vertex_count, cache_size, static_cast<unsigned short>(0));
}
