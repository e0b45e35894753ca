// The platform's primitives behind the shared heap; one implementation per platform.
// Each returns null on failure and never throws.
#pragma once

#include <cstddef>

namespace lintavor::heap_backend {

void* Allocate(std::size_t n);
void* Resize(void* block, std::size_t n);
void Release(void* block);

}  // namespace lintavor::heap_backend
