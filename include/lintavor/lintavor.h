/* Lintavor: triangle strips for indexed triangle meshes, as one GPU index buffer.
 *
 * Every function takes plain index buffers (three indices per triangle, unsigned int or,
 * in the functions whose name ends in 16, unsigned short) and writes into buffers the
 * caller provides, sized by the matching _bound function. Every call is independent: it has
 * its own working state and may run on several threads at once. No function aborts, throws
 * or writes past the bound; a failure leaves the destination unchanged and returns a
 * negative LINTAVOR_E_ code. The 16-bit functions give the same strips as the 32-bit ones
 * for the same triangles.
 *
 * The strips by method are the same, index for index, as those of the Lintavor module in
 * its host for the same triangles and method; the cache functions grow strips of their own.
 * A strip continues into a neighbour only when its newest three indices then form exactly
 * that triangle, so the strips hold every triangle of the input once, with its winding
 * wherever the mesh is consistently oriented around it (triangle i of a strip is read with
 * its first two corners swapped when i is odd).
 */
#ifndef LINTAVOR_LINTAVOR_H
#define LINTAVOR_LINTAVOR_H

#include <stddef.h>

#if defined(__GNUC__)
#define LINTAVOR_API __attribute__((visibility("default")))
#else
#define LINTAVOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Selection methods: which neighbour a growing strip takes next. RN the first free one,
 * LNRN the one with the fewest free neighbours, LS one that needs no swap vertex, LNLN a
 * one-step look-ahead among the least connected, LNLS the least connected needing no swap.
 * LNLN and LNLS usually give the fewest indices. */
#define LINTAVOR_RN 0
#define LINTAVOR_LNRN 1
#define LINTAVOR_LS 2
#define LINTAVOR_LNLN 3
#define LINTAVOR_LNLS 4

/* Results. When several checks fail, the first in this order is reported. */
#define LINTAVOR_OK 0
#define LINTAVOR_E_NULL_ARGUMENT (-1) /* a buffer the call needs is null */
#define LINTAVOR_E_METHOD (-2)        /* method is not one of LINTAVOR_RN .. LINTAVOR_LNLS */
#define LINTAVOR_E_INDEX_COUNT (-3)   /* index_count is not a multiple of 3 */
#define LINTAVOR_E_TOO_LARGE (-4)     /* more triangles or vertices than the limits below */
#define LINTAVOR_E_INDEX_RANGE (-5)   /* an index is not below vertex_count */
#define LINTAVOR_E_RESTART_INDEX (-6) /* an index equals restart_index */
#define LINTAVOR_E_OUT_OF_MEMORY (-7) /* the allocator returned null or threw */
/* cache_size is not within 3 .. 256; the cache calls check it after the buffers, where the
 * others check method. */
#define LINTAVOR_E_CACHE_SIZE (-8)

#define LINTAVOR_MAX_TRIANGLES 357913939u
#define LINTAVOR_MAX_VERTICES 2147483647u
#define LINTAVOR_MAX_VERTICES16 65536u /* the 16-bit functions' vertex_count */

/* A constant English sentence for a result code; an unknown code gets a text saying so. */
LINTAVOR_API const char* lintavor_error_message(int code);

/* The number of entries destination needs in lintavor_stripify and lintavor_stripify_joined,
 * and vertices in lintavor_stripify_strips, for index_count input indices, whatever they are:
 * 2 * index_count, rounded down to a multiple of 6. */
LINTAVOR_API size_t lintavor_stripify_bound(size_t index_count);

/* Covers the triangle list indices (index_count indices, each below vertex_count) with
 * strips by method and writes them to destination as one index buffer, restart_index
 * between each two strips; *written gets the number of indices written. restart_index must
 * not be used by a triangle (~0u is always safe). destination holds
 * lintavor_stripify_bound(index_count) entries and does not overlap indices. */
LINTAVOR_API int lintavor_stripify(unsigned int* destination, size_t* written,
                                   const unsigned int* indices, size_t index_count,
                                   size_t vertex_count, int method, unsigned int restart_index);

/* The same strips as one strip: after each strip its last index and the next one's first,
 * and that first once more where the next would start at an odd position, so that each
 * strip keeps its winding and the triangles of each seam are degenerate. For glTF and for
 * hardware without primitive restart. Buffers and *written as in lintavor_stripify. */
LINTAVOR_API int lintavor_stripify_joined(unsigned int* destination, size_t* written,
                                          const unsigned int* indices, size_t index_count,
                                          size_t vertex_count, int method);

/* lintavor_stripify and lintavor_stripify_joined on 16-bit indices: the same strips, checks
 * and results, with vertex_count at most LINTAVOR_MAX_VERTICES16 (LINTAVOR_E_TOO_LARGE
 * above). restart_index must not be used by a triangle (0xFFFF is always safe). */
LINTAVOR_API int lintavor_stripify16(unsigned short* destination, size_t* written,
                                     const unsigned short* indices, size_t index_count,
                                     size_t vertex_count, int method, unsigned short restart_index);
LINTAVOR_API int lintavor_stripify_joined16(unsigned short* destination, size_t* written,
                                            const unsigned short* indices, size_t index_count,
                                            size_t vertex_count, int method);

/* Strips grown for a FIFO post-transform vertex cache of cache_size entries (3 .. 256; 16 or
 * 32 for most GPUs): short strips, each running back along the one before while its
 * vertices are still cached, so that drawing them transforms about as few vertices as a
 * cache-optimised triangle list at little more than half its indices. Every triangle without a
 * repeated corner is drawn once, with its winding, odd strip triangles read with their first
 * two corners swapped. Written as lintavor_stripify writes (restart_index between strips;
 * destination holds lintavor_stripify_bound(index_count) entries), and deterministic: the
 * same input always gives the same buffer. Other results as for lintavor_stripify. */
LINTAVOR_API int lintavor_stripify_cache(unsigned int* destination, size_t* written,
                                         const unsigned int* indices, size_t index_count,
                                         size_t vertex_count, unsigned int cache_size,
                                         unsigned int restart_index);

/* Strips grown the same way as one strip: between two strips the last index of the one and
 * the first of the next, two indices per seam, or only the last index again when the next
 * strip starts at it. Each strip's first triangle is written in the order that keeps its
 * winding where it lands, and turned to start at the last index where that costs little, so
 * the strips differ from those of lintavor_stripify_cache where that sends them on another
 * way. Buffers and *written as in lintavor_stripify_cache. */
LINTAVOR_API int lintavor_stripify_cache_joined(unsigned int* destination, size_t* written,
                                                const unsigned int* indices, size_t index_count,
                                                size_t vertex_count, unsigned int cache_size);

/* lintavor_stripify_cache and lintavor_stripify_cache_joined on 16-bit indices: the same
 * strips, checks and results, with vertex_count at most LINTAVOR_MAX_VERTICES16
 * (LINTAVOR_E_TOO_LARGE above). */
LINTAVOR_API int lintavor_stripify_cache16(unsigned short* destination, size_t* written,
                                           const unsigned short* indices, size_t index_count,
                                           size_t vertex_count, unsigned int cache_size,
                                           unsigned short restart_index);
LINTAVOR_API int lintavor_stripify_cache_joined16(unsigned short* destination, size_t* written,
                                                  const unsigned short* indices, size_t index_count,
                                                  size_t vertex_count, unsigned int cache_size);

/* The number of strips at most, for the offsets (one more) and colors (four per strip) of
 * lintavor_stripify_strips: index_count / 3. */
LINTAVOR_API size_t lintavor_strip_count_bound(size_t index_count);

/* The module's full output: the strips apart, with a colour each. Strip s is
 * vertices[offsets[s]] .. vertices[offsets[s + 1] - 1]; *strip_count gets the number of
 * strips and offsets[*strip_count] the number of vertices. colors (may be null) gets r, g, b
 * in [0.5, 5/6) and a = 0 per strip, drawn as the module draws them from a generator seeded
 * with seed: the same seed gives the same colours on every run and platform, and the strips
 * never depend on it. vertices holds lintavor_stripify_bound(index_count) entries, offsets
 * lintavor_strip_count_bound(index_count) + 1, colors 4 * lintavor_strip_count_bound. */
LINTAVOR_API int lintavor_stripify_strips(unsigned int* vertices, size_t* offsets, float* colors,
                                          size_t* strip_count, const unsigned int* indices,
                                          size_t index_count, size_t vertex_count, int method,
                                          unsigned long long seed);

/* lintavor_stripify_strips on 16-bit indices, vertices as unsigned short; vertex_count as
 * in lintavor_stripify16. */
LINTAVOR_API int lintavor_stripify_strips16(unsigned short* vertices, size_t* offsets,
                                            float* colors, size_t* strip_count,
                                            const unsigned short* indices, size_t index_count,
                                            size_t vertex_count, int method,
                                            unsigned long long seed);

/* The number of entries destination needs in lintavor_unstripify and lintavor_unstripify16
 * for index_count strip indices: 3 * (index_count - 2), or 0 below 3 indices, or SIZE_MAX
 * where that does not fit a size_t. */
LINTAVOR_API size_t lintavor_unstripify_bound(size_t index_count);

/* The triangle list of a strip buffer (index_count indices, strips cut by restart_index; for
 * a joined buffer pass an index it does not hold), odd triangles of each strip flipped back
 * to their winding. Triangles with a repeated index are left out: the swap and seam
 * triangles, and any degenerate input triangle. Returns the number of indices written; a
 * null destination or indices writes nothing and returns 0, as the count has no room for
 * an error code. */
LINTAVOR_API size_t lintavor_unstripify(unsigned int* destination, const unsigned int* indices,
                                        size_t index_count, unsigned int restart_index);
LINTAVOR_API size_t lintavor_unstripify16(unsigned short* destination,
                                          const unsigned short* indices, size_t index_count,
                                          unsigned short restart_index);

/* Sets the functions every later call takes its working memory from, as meshoptimizer's
 * meshopt_setAllocator does; null for either restores the C library's malloc and free. A
 * call keeps the pair that was set when it started, and releases all it took before it
 * returns. allocate may return null: the call then fails with LINTAVOR_E_OUT_OF_MEMORY. The
 * functions must be safe to call from every thread that calls this library. */
LINTAVOR_API void lintavor_set_allocator(void* (*allocate)(size_t), void (*deallocate)(void*));

/* Sets the threads every later stripify call may use for the phases whose result does not
 * depend on them: 0 (and any count below it) the default, the machine's hardware threads
 * but at most 8; 1 none besides the calling thread; at most 16 are used. A call reads the
 * count once as it starts and joins all its threads before it returns; the strips are the
 * same whatever the count. A call on fewer than 262144 triangles uses none besides the
 * calling thread, where sharing its phases out costs more than it saves. The library does
 * not read LINTAVOR_THREADS, the module's setting for hosts that cannot call this; a
 * program that wants it reads it itself. */
LINTAVOR_API void lintavor_set_threads(int count);

#ifdef __cplusplus
}
#endif

#endif /* LINTAVOR_LINTAVOR_H */
