#include <array>
#include <cstdio>

#include "lintavor/lintavor.h"

namespace {

// The sentence of LINTAVOR_E_TOO_LARGE, from the limits as the header states them; made
// once, in a buffer of its own, so that the call neither allocates nor throws.
const char* TooLargeMessage() {
  static const std::array<char, 128> text = [] {
    std::array<char, 128> t{};
    std::snprintf(t.data(), t.size(),
                  "more than %u triangles, or more than %u vertices (%u with 16-bit indices)",
                  LINTAVOR_MAX_TRIANGLES, LINTAVOR_MAX_VERTICES, LINTAVOR_MAX_VERTICES16);
    return t;
  }();
  return text.data();
}

}  // namespace

extern "C" const char* lintavor_error_message(int code) {
  switch (code) {
    case LINTAVOR_OK:
      return "success";
    case LINTAVOR_E_NULL_ARGUMENT:
      return "a buffer the call needs is null";
    case LINTAVOR_E_METHOD:
      return "the method is not one of RN, LNRN, LS, LNLN and LNLS (0 to 4)";
    case LINTAVOR_E_INDEX_COUNT:
      return "the index count is not a multiple of 3";
    case LINTAVOR_E_TOO_LARGE:
      return TooLargeMessage();
    case LINTAVOR_E_INDEX_RANGE:
      return "an index is not below the vertex count";
    case LINTAVOR_E_RESTART_INDEX:
      return "a triangle uses the restart index";
    case LINTAVOR_E_OUT_OF_MEMORY:
      return "out of memory";
    case LINTAVOR_E_CACHE_SIZE:
      return "the cache size is not within 3 to 256";
    default:
      return "unknown result code";
  }
}
