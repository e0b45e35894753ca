// The C library's stripify calls on index buffers from the fuzzer's bytes: any indices,
// index and vertex counts, method or cache size, restart index and destination capacity at
// or above the bound, in one of the five output forms (the module's three, the cache strips'
// two), with an allocation that fails. A call must
// return a result code, write nothing past what it reports (canaries), never more than the
// bound, and release every block it took; strips that succeed must hold exactly the input's
// non-degenerate triangles. The 16-bit call of the same form follows on the same indices cut
// to 16 bits, under the same checks, and must repeat the 32-bit strips where they fit.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "lintavor/lintavor.h"

namespace {

// Fills the destination, the offsets and the count before a call, so a cell that still holds it
// afterwards was left alone.
constexpr unsigned int kCanary = 0xC0FFEE11u;
// Caps one input at 512 triangles, 1536 indices.
constexpr std::size_t kMaxIndices = 3 * 512;

// Aborting stops the run at the first broken rule, so later checks may rely on the earlier ones
// having held.
[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

void Require(bool ok, const char* what) {
  if (!ok) Finding(what);
}

// The allocator hook: counts live blocks and fails the fail_at-th allocation (0: none).
long live_blocks = 0;
// Counts down in Allocate: 1 fails the next allocation, 3 lets two through and fails the third.
// Once it is back at 0, later allocations go through again, so a call meets one failure at most.
long fail_at = 0;

// The refused allocation returns before the count goes up, since the library gets no block to
// release for it.
void* Allocate(std::size_t n) {
  if (fail_at > 0 && --fail_at == 0) return nullptr;
  ++live_blocks;
  return std::malloc(n);
}

// Lowers the count whatever it is given, so the balance comes out at 0 just when releases match
// allocations one for one.
void Deallocate(void* block) {
  --live_blocks;
  std::free(block);
}

using TCorners = std::array<unsigned int, 3>;

// The non-degenerate triangles, each as its sorted corners, sorted.
std::vector<TCorners> Triangles(const std::vector<unsigned int>& list) {
  // Sorting each triangle's corners makes {9, 5, 2} and {5, 2, 9} the same {2, 5, 9}, so a strip
  // may start a triangle at any corner; winding is not compared. Duplicates stay in the list, so a
  // triangle given twice must also be drawn twice.
  std::vector<TCorners> triangles;
  // Adding to t rather than subtracting from the size keeps lists of fewer than three indices from
  // wrapping around. Of 7 indices, the triangles at 0 and 3 are read and the last index is
  // ignored.
  for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
    TCorners c = {list[t], list[t + 1], list[t + 2]};
    std::sort(c.begin(), c.end());
    // Equal corners are neighbours after the sort, so two comparisons find them all: {4, 7, 4}
    // becomes {4, 4, 7} and is dropped.
    if (c[0] != c[1] && c[1] != c[2]) triangles.push_back(c);
  }
  std::sort(triangles.begin(), triangles.end());
  return triangles;
}

// The triangles a strip buffer draws are the input's.
void RequireSameTriangles(const std::vector<unsigned int>& input, const unsigned int* strips,
                          std::size_t count, unsigned int restart) {
  // The list is first made as long as the bound for this count, then cut to the number of indices
  // the call says it wrote.
  std::vector<unsigned int> list(lintavor_unstripify_bound(count));
  list.resize(lintavor_unstripify(list.data(), strips, count, restart));
  Require(Triangles(list) == Triangles(input), "the strips do not draw the input's triangles");
}

std::size_t VertexCount(FuzzedDataProvider& in) {
  // One choice in eight takes any 32-bit count and one any 64-bit count. The other six stay at 64
  // or below, where triangles are likely to share vertices.
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
      return in.ConsumeIntegral<std::uint32_t>();
    case 1:
      return in.ConsumeIntegral<std::uint64_t>();
    default:
      return in.ConsumeIntegralInRange<std::size_t>(0, 64);
  }
}

unsigned int Index(FuzzedDataProvider& in, std::size_t vertex_count) {
  // Without vertices there is no index in range, and the subtraction below would wrap, so any
  // value is taken. Otherwise one index in 32 is drawn from the full range and may lie outside the
  // vertices.
  if (vertex_count == 0 || in.ConsumeIntegralInRange(0, 31) == 0) {
    return in.ConsumeIntegral<unsigned int>();
  }
  // Keeps the highest index within 32 bits, so the cast below loses nothing even for a count drawn
  // from 64 bits.
  const std::size_t top = std::min<std::size_t>(vertex_count - 1, 0xFFFFFFFFu);
  // Mostly among the first few vertices, so that triangles share edges.
  if (in.ConsumeBool())
    return in.ConsumeIntegralInRange<unsigned int>(0, std::min<std::size_t>(top, 40));
  return in.ConsumeIntegralInRange<unsigned int>(0, static_cast<unsigned int>(top));
}

// The 16-bit call of the same form on the input's indices cut to 16 bits, with an allocation
// failure of its own: it keeps the same contract, and where the input fits 16 bits (vertex
// count, every index, and the restart index of the restart forms) it gives the 32-bit call's
// result and strips.
void CheckNarrow(FuzzedDataProvider& in, int form, int method, unsigned int cache_size,
                 std::size_t vertex_count, unsigned int restart,
                 const std::vector<unsigned int>& indices, std::size_t slack, int result32,
                 const std::vector<unsigned int>& strips32,
                 const std::vector<std::size_t>& offsets32) {
  // Marks only the 16-bit destination; the offsets and the count are std::size_t and keep kCanary.
  constexpr unsigned short kCanary16 = 0xC0DE;
  // Each index loses its upper bits here, so 70000 becomes 4464 and the triangles can change. The
  // drawing check below therefore compares with this list and not with the 32-bit one.
  const std::vector<unsigned short> narrow(indices.begin(), indices.end());
  const auto restart16 = static_cast<unsigned short>(restart);
  const std::size_t bound = lintavor_stripify_bound(narrow.size());
  const std::size_t strip_bound = lintavor_strip_count_bound(narrow.size());
  // The cells past the bound, slack of them, show an overrun as a lost canary.
  std::vector<unsigned short> destination(bound + slack, kCanary16);
  // A list of n strips needs n + 1 offsets, the last one being the end of the last strip.
  std::vector<std::size_t> offsets(strip_bound + 1 + slack, kCanary);
  std::vector<float> colors(4 * strip_bound + slack, -1.0f);
  std::size_t written = kCanary;

  // One call in four gets a failure, at one of its first 40 allocations. The draw comes after all
  // of the 32-bit call's, from whatever bytes are left.
  fail_at = in.ConsumeIntegralInRange(0, 3) == 0 ? in.ConsumeIntegralInRange(1, 40) : 0;
  lintavor_set_allocator(Allocate, Deallocate);
  live_blocks = 0;
  int result = 0;
  if (form == 0) {
    result = lintavor_stripify16(destination.data(), &written, narrow.data(), narrow.size(),
                                 vertex_count, method, restart16);
  } else if (form == 1) {
    result = lintavor_stripify_joined16(destination.data(), &written, narrow.data(), narrow.size(),
                                        vertex_count, method);
  } else if (form == 2) {
    result = lintavor_stripify_strips16(destination.data(), offsets.data(), colors.data(), &written,
                                        narrow.data(), narrow.size(), vertex_count, method, 7);
  } else if (form == 3) {
    result = lintavor_stripify_cache16(destination.data(), &written, narrow.data(), narrow.size(),
                                       vertex_count, cache_size, restart16);
  } else {
    result = lintavor_stripify_cache_joined16(destination.data(), &written, narrow.data(),
                                              narrow.size(), vertex_count, cache_size);
  }
  lintavor_set_allocator(nullptr, nullptr);
  // Drops a countdown the call did not reach, such as 40 in a call that allocated ten times.
  fail_at = 0;
  // A block left over makes the count positive and one released twice makes it negative, so
  // comparing with 0 finds both.
  Require(live_blocks == 0, "a 16-bit call left blocks allocated");

  if (result != LINTAVOR_OK) {
    // The result codes for errors are negative, and LINTAVOR_E_CACHE_SIZE is the lowest one
    // accepted here.
    Require(result < 0 && result >= LINTAVOR_E_CACHE_SIZE, "an unknown 16-bit result code");
    // Too large is a valid answer only when the vertex count or the number of whole triangles
    // really is over its limit.
    Require(result != LINTAVOR_E_TOO_LARGE || vertex_count > LINTAVOR_MAX_VERTICES16 ||
                narrow.size() / 3 > LINTAVOR_MAX_TRIANGLES,
            "a 16-bit call refused a vertex count that fits");
    // A call that fails must leave the caller's count and destination as they were, with no
    // partial result.
    Require(written == kCanary, "a failed 16-bit call reported a count");
    Require(std::all_of(destination.begin(), destination.end(),
                        [](unsigned short v) { return v == kCanary16; }),
            "a failed 16-bit call wrote into the destination");
  } else {
    Require(vertex_count <= LINTAVOR_MAX_VERTICES16, "a 16-bit call took too many vertices");
    // Four of the forms report the number of indices in written. Form 2 reports the number of
    // strips, and its indices end at the last strip's end offset.
    std::size_t used = written;
    if (form == 2) {
      // Has to come before the next line, which uses the strip count as an index into the offsets.
      Require(written <= strip_bound, "more 16-bit strips than the strip bound");
      used = offsets[written];
      // Strips of 5, 4 and 3 indices fill four offsets, 0, 5, 9 and 12, so canaries must start at
      // the fifth.
      Require(std::all_of(offsets.begin() + static_cast<std::ptrdiff_t>(written) + 1, offsets.end(),
                          [](std::size_t v) { return v == kCanary; }),
              "16-bit offsets written past the strip count");
    }
    // Has to hold before the canary check, whose start would otherwise lie beyond the destination.
    Require(used <= bound, "more 16-bit indices than the bound");
    Require(std::all_of(destination.begin() + static_cast<std::ptrdiff_t>(used), destination.end(),
                        [](unsigned short v) { return v == kCanary16; }),
            "16-bit strips written past the reported count");
    // The narrowed triangles come back from the 16-bit strips through the 16-bit unstripify.
    std::vector<unsigned short> cut;
    unsigned short cut_restart = restart16;
    if (form == 2) {
      cut_restart = 0xFFFF;
      for (std::size_t s = 0; s < written; ++s) {
        // Goes between strips and not before the first, so strips of 4 and 3 indices make 8
        // entries.
        if (s > 0) cut.push_back(cut_restart);
        cut.insert(cut.end(), destination.begin() + static_cast<std::ptrdiff_t>(offsets[s]),
                   destination.begin() + static_cast<std::ptrdiff_t>(offsets[s + 1]));
      }
    } else {
      cut.assign(destination.begin(), destination.begin() + static_cast<std::ptrdiff_t>(used));
    }
    // A joined buffer holds no restart index; 0xFFFF is none when the vertices stop below it.
    const bool can_cut = (form != 1 && form != 4 && form != 2) || vertex_count < 0x10000u;
    // The restart index drawn for this input may be a real vertex, which would cut the joined
    // strip in the wrong place. With at most 65535 vertices the highest index is 65534, so 0xFFFF
    // cuts nothing.
    if (form == 1 || form == 4) cut_restart = 0xFFFF;
    if (can_cut) {
      std::vector<unsigned short> list16(lintavor_unstripify_bound(cut.size()));
      list16.resize(lintavor_unstripify16(list16.data(), cut.data(), cut.size(), cut_restart));
      // Triangles takes 32-bit lists, so both sides are widened before they are compared.
      const std::vector<unsigned int> wide(list16.begin(), list16.end());
      const std::vector<unsigned int> narrowed(narrow.begin(), narrow.end());
      Require(Triangles(wide) == Triangles(narrowed),
              "the 16-bit strips do not draw the input's triangles");
    }
  }

  const bool fits =
      vertex_count <= LINTAVOR_MAX_VERTICES16 &&
      std::all_of(indices.begin(), indices.end(), [](unsigned int v) { return v <= 0xFFFFu; }) &&
      (form == 1 || form == 2 || form == 4 || restart <= 0xFFFFu);
  // Each call has its own failure countdown, so one may run out of memory where the other
  // finishes. Any other pair of results has to agree.
  if (!fits || result32 == LINTAVOR_E_OUT_OF_MEMORY || result == LINTAVOR_E_OUT_OF_MEMORY) return;
  Require(result == result32, "a 16-bit call's result differs from the 32-bit call's");
  if (result != LINTAVOR_OK) return;
  // The 32-bit offsets come with their end offset, one more than the strips. Once they all match,
  // both calls also wrote the same number of indices, which the comparison at the end needs.
  if (form == 2) {
    Require(written + 1 == offsets32.size() &&
                std::equal(offsets32.begin(), offsets32.end(), offsets.begin()),
            "the 16-bit strips' offsets differ from the 32-bit ones");
  } else {
    Require(written == strips32.size(), "the 16-bit strips' count differs from the 32-bit one");
  }
  Require(std::equal(strips32.begin(), strips32.end(), destination.begin()),
          "the 16-bit strips differ from the 32-bit ones");
}

}  // namespace

// The draws come in a fixed order, so adding or moving one changes what every saved input means.
// The 32-bit call runs and is checked first, and its result is what CheckNarrow measures the
// 16-bit call against.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int form = in.ConsumeIntegralInRange(0, 4);
  const int method = in.ConsumeIntegralInRange(-2, 6);
  const unsigned int cache_size = in.ConsumeIntegralInRange(0u, 300u);
  const std::size_t vertex_count = VertexCount(in);
  // Half the inputs use the highest 32-bit value. The others draw the restart index like a vertex,
  // so it can equal an index in the buffer.
  const unsigned int restart = in.ConsumeBool() ? ~0u : Index(in, vertex_count);
  const std::size_t slack = in.ConsumeIntegralInRange<std::size_t>(0, 16);
  fail_at = in.ConsumeIntegralInRange(0, 3) == 0 ? in.ConsumeIntegralInRange(1, 40) : 0;
  std::vector<unsigned int> indices;
  const std::size_t wanted = in.ConsumeIntegralInRange<std::size_t>(0, kMaxIndices);
  // Stops when the bytes run out, because the provider then returns the low end of every range and
  // the rest of the buffer would be zeros.
  while (indices.size() < wanted && in.remaining_bytes() > 0)
    indices.push_back(Index(in, vertex_count));
  // Half of the uneven lists are cut to whole triangles, 8 indices to 6. The other half keep their
  // tail, so the calls also meet counts that are no multiple of three.
  if (indices.size() % 3 != 0 && in.ConsumeBool()) indices.resize(indices.size() / 3 * 3);

  const std::size_t bound = lintavor_stripify_bound(indices.size());
  // For 8 indices, 6 of them in whole triangles, the bound must be at least 12.
  Require(bound >= 2 * (indices.size() / 3 * 3), "the bound is below two indices per input index");
  std::vector<unsigned int> destination(bound + slack, kCanary);
  const std::size_t strip_bound = lintavor_strip_count_bound(indices.size());
  std::vector<std::size_t> offsets(strip_bound + 1 + slack, kCanary);
  std::vector<float> colors(4 * strip_bound + slack, -1.0f);
  std::size_t written = kCanary;

  lintavor_set_allocator(Allocate, Deallocate);
  live_blocks = 0;
  int result = 0;
  if (form == 0) {
    result = lintavor_stripify(destination.data(), &written, indices.data(), indices.size(),
                               vertex_count, method, restart);
  } else if (form == 1) {
    result = lintavor_stripify_joined(destination.data(), &written, indices.data(), indices.size(),
                                      vertex_count, method);
  } else if (form == 2) {
    result = lintavor_stripify_strips(destination.data(), offsets.data(), colors.data(), &written,
                                      indices.data(), indices.size(), vertex_count, method, 7);
  } else if (form == 3) {
    result = lintavor_stripify_cache(destination.data(), &written, indices.data(), indices.size(),
                                     vertex_count, cache_size, restart);
  } else {
    result = lintavor_stripify_cache_joined(destination.data(), &written, indices.data(),
                                            indices.size(), vertex_count, cache_size);
  }
  lintavor_set_allocator(nullptr, nullptr);
  fail_at = 0;
  Require(live_blocks == 0, "a call left blocks allocated");
  // Holds for success as well as for every error.
  Require(lintavor_error_message(result) != nullptr, "no message for a result");

  if (result != LINTAVOR_OK) {
    Require(result < 0 && result >= LINTAVOR_E_CACHE_SIZE, "an unknown result code");
    // Forms 0 to 2 take a method and forms 3 and 4 a cache size, so a call may refuse only the one
    // it was given.
    Require(result != LINTAVOR_E_METHOD || form < 3, "a cache call refused a method");
    Require(result != LINTAVOR_E_CACHE_SIZE || form >= 3, "a method call refused a cache size");
    Require(written == kCanary, "a failed call reported a count");
    Require(std::all_of(destination.begin(), destination.end(),
                        [](unsigned int v) { return v == kCanary; }),
            "a failed call wrote into the destination");
    // The empty lists are not read: after a failure CheckNarrow compares the result codes at most
    // and returns before it comes to the strips.
    CheckNarrow(in, form, method, cache_size, vertex_count, restart, indices, slack, result, {},
                {});
    return 0;
  }
  std::size_t used = written;
  if (form == 2) {
    Require(written <= strip_bound, "more strips than the strip bound");
    Require(offsets[0] == 0 || written == 0, "the first strip does not start at 0");
    for (std::size_t s = 0; s < written; ++s) {
      // Also proves that the offsets rise, so the ranges cut out below never run backwards.
      Require(offsets[s + 1] >= offsets[s] + 3, "a strip of fewer than three vertices");
      for (int c = 0; c < 3; ++c) {
        Require(colors[4 * s + c] >= 0.5f && colors[4 * s + c] < 5.0f / 6, "a colour out of range");
      }
      Require(colors[4 * s + 3] == 0, "an alpha other than 0");
    }
    Require(std::all_of(offsets.begin() + static_cast<std::ptrdiff_t>(written) + 1, offsets.end(),
                        [](std::size_t v) { return v == kCanary; }),
            "offsets written past the strip count");
    // Each strip has four floats, so 3 strips fill the first 12. The filler -1 lies outside the
    // range allowed for a colour, so a written cell cannot pass for an untouched one.
    Require(std::all_of(colors.begin() + static_cast<std::ptrdiff_t>(4 * written), colors.end(),
                        [](float v) { return v == -1.0f; }),
            "colours written past the strip count");
    used = offsets[written];
    // Cut apart by an index no strip holds, the strips draw what the restart form draws.
    std::vector<unsigned int> cut;
    for (std::size_t s = 0; s < written; ++s) {
      if (s > 0) cut.push_back(~0u);
      cut.insert(cut.end(), destination.begin() + static_cast<std::ptrdiff_t>(offsets[s]),
                 destination.begin() + static_cast<std::ptrdiff_t>(offsets[s + 1]));
    }
    // Below this count the highest vertex is at most 0xFFFFFFFE, which leaves ~0u free as a
    // separator.
    if (vertex_count < 0xFFFFFFFFu) RequireSameTriangles(indices, cut.data(), cut.size(), ~0u);
  }
  Require(used <= bound, "more indices than the bound");
  Require(std::all_of(destination.begin() + static_cast<std::ptrdiff_t>(used), destination.end(),
                      [](unsigned int v) { return v == kCanary; }),
          "written past the reported count");
  // Form 2 passes its strip offsets along, end offset included; the other forms have none to
  // compare.
  if (form == 2) {
    std::vector<unsigned int> joined(destination.begin(),
                                     destination.begin() + static_cast<std::ptrdiff_t>(used));
    CheckNarrow(in, form, method, cache_size, vertex_count, restart, indices, slack, result, joined,
                std::vector<std::size_t>(
                    offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(written) + 1));
  } else {
    CheckNarrow(in, form, method, cache_size, vertex_count, restart, indices, slack, result,
                std::vector<unsigned int>(destination.begin(),
                                          destination.begin() + static_cast<std::ptrdiff_t>(used)),
                {});
  }
  // In these forms written counts indices, the restart indices between strips among them.
  if (form == 0 || form == 3) RequireSameTriangles(indices, destination.data(), written, restart);
  if (form == 1 || form == 4) {
    // A joined buffer holds no restart index; any index above the vertices will do.
    const unsigned int none =
        vertex_count < 0xFFFFFFFFu ? static_cast<unsigned int>(vertex_count) : 0;
    // The 0 chosen above for larger counts is never used, since the check is skipped for them.
    if (vertex_count < 0xFFFFFFFFu)
      RequireSameTriangles(indices, destination.data(), written, none);
  }
  return 0;
}
