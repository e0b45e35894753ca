// On Linux the host and every module in the process share the C library's heap.
#include <cstdlib>

#include "mesh/shared_heap_backend.h"

namespace lintavor::heap_backend {

void* Allocate(std::size_t n) { return std::malloc(n); }
void* Resize(void* block, std::size_t n) { return std::realloc(block, n); }
void Release(void* block) { std::free(block); }

}  // namespace lintavor::heap_backend
