// The engine's shared heap inside a library call: the call's allocator. The module's
// heap is the one it shares with its host; a program calling the library gives its own
// allocator or takes the C library's, whose large blocks go on huge pages as in the module.
#include "mesh/shared_heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "api/allocator.h"
#include "mesh/huge_pages.h"

namespace lintavor {
namespace {

// A caller's allocator has no resize, which then takes a new block and a copy: each of its
// blocks carries its size ahead of it, in a header that keeps the block's alignment.
constexpr std::size_t kSizeHeader = 16;

unsigned char* HeaderOf(void* block) { return static_cast<unsigned char*>(block) - kSizeHeader; }

std::size_t SizeOf(void* block) {
  std::size_t n;
  std::memcpy(&n, HeaderOf(block), sizeof n);
  return n;
}

void* AllocateFrom(const api::TAllocator& allocator, std::size_t n) {
  if (allocator.Allocate == nullptr) return AdviseHugePages(std::malloc(n), n);
  if (n > SIZE_MAX - kSizeHeader) return nullptr;
  auto* raw = static_cast<unsigned char*>(allocator.Allocate(n + kSizeHeader));
  if (raw == nullptr) return nullptr;
  std::memcpy(raw, &n, sizeof n);
  return raw + kSizeHeader;
}

}  // namespace

void* SharedAlloc(std::size_t n) {
  void* block = AllocateFrom(api::CallAllocator(), n == 0 ? 1 : n);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* SharedResize(void* block, std::size_t n) {
  if (n == 0) n = 1;
  const api::TAllocator& allocator = api::CallAllocator();
  if (allocator.Allocate == nullptr) {
    void* moved = AdviseHugePages(std::realloc(block, n), n);
    if (moved == nullptr) throw std::bad_alloc();
    return moved;
  }
  void* fresh = AllocateFrom(allocator, n);
  if (fresh == nullptr) throw std::bad_alloc();
  const std::size_t old_size = SizeOf(block);
  std::memcpy(fresh, block, old_size < n ? old_size : n);
  allocator.Deallocate(HeaderOf(block));
  return fresh;
}

void SharedRelease(void* block) {
  if (block == nullptr) return;
  const api::TAllocator& allocator = api::CallAllocator();
  if (allocator.Deallocate == nullptr) {
    std::free(block);
  } else {
    allocator.Deallocate(HeaderOf(block));
  }
}

}  // namespace lintavor
