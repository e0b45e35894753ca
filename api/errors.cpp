#include "lintavor/lintavor.h"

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
      return "more than 357913939 triangles, or more than 2147483647 vertices (65536 with 16-bit "
             "indices)";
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
