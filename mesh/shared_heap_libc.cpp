// On Linux the host and every module in the process share the C library's heap; its large
// blocks are advised onto huge pages.
#include <cstdlib>

#include "mesh/huge_pages.h"
#include "mesh/shared_heap_backend.h"

namespace lintavor::heap_backend {

void* Allocate(std::size_t n) { return AdviseHugePages(std::malloc(n), n); }
void* Resize(void* block, std::size_t n) { return AdviseHugePages(std::realloc(block, n), n); }
void Release(void* block) { std::free(block); }

// The C library keeps freed memory for later requests itself.
void BeginRun() {}
void EndRun() {}
void ReleaseKept() {}

}  // namespace lintavor::heap_backend
