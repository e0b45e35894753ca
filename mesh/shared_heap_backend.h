// The platform's primitives behind the shared heap; one implementation per platform.
// Each returns null on failure and never throws.
#pragma once

#include <cstddef>

namespace lintavor::heap_backend {

void* Allocate(std::size_t n);
void* Resize(void* block, std::size_t n);
void Release(void* block);

// The module's runs (TSharedHeapRun) and the library's unloading, for a backend that keeps
// released blocks for the next run; the others do nothing.
void BeginRun();
void EndRun();
void ReleaseKept();

}  // namespace lintavor::heap_backend
