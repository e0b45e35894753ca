// Strips grown for a post-transform vertex cache: strips no longer than the cache holds, each
// one running back along the last, so that the vertices a strip shares with its neighbour
// are still cached when it reaches them, and each new strip starting among the cached
// vertices. Fewer vertex transforms than the module's strips at about as few indices.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lintavor {

// How the strips make one index buffer: cut apart by a restart index, or joined into one
// strip, two repeated indices per seam.
enum class TStripForm { kRestart, kJoined };

// The FIFO cache sizes the strips can be grown for.
constexpr unsigned kMinCacheSize = 3;
constexpr unsigned kMaxCacheSize = 256;

// The working memory MakeCacheStrips needs for index_count indices over vertex_count
// vertices, in bytes; SIZE_MAX when that would not fit in a size_t.
std::size_t CacheStripsScratchBytes(std::size_t index_count, std::size_t vertex_count);

// The most indices MakeCacheStrips writes for index_count input indices, in either form.
std::size_t CacheStripsBound(std::size_t index_count);

// Covers the triangles of indices (index_count a multiple of 3, every index below
// vertex_count, at most 2^32 - 1 / 3 triangles) with strips grown for a FIFO cache of
// cache_size entries (kMinCacheSize .. kMaxCacheSize), writes them to destination in form,
// restart_index between strips in the restart form, and returns the count written. Every
// triangle without a repeated corner is drawn once with its winding (odd triangles of a
// strip read with their first two corners swapped); the others are left out. scratch
// holds CacheStripsScratchBytes bytes, aligned for uint32_t; nothing else is allocated.
// The result depends on the input alone.
std::size_t MakeCacheStrips(std::uint32_t* destination, const std::uint32_t* indices,
                            std::size_t index_count, std::size_t vertex_count, unsigned cache_size,
                            TStripForm form, std::uint32_t restart_index, void* scratch);

}  // namespace lintavor
