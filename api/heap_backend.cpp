// The shared heap's primitives inside a library call: the call's allocator. The module's
// heap is the one it shares with its host; a program calling the library gives its own
// allocator or takes the C library's, whose large blocks go on huge pages as in the module.
#include "mesh/shared_heap_backend.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "api/allocator.h"
#include "mesh/huge_pages.h"

namespace lintavor::heap_backend {
namespace {

// A caller's allocator has no resize: each of its blocks carries its size and its capacity
// ahead of it, in a header that keeps the block's alignment. A block grows by half again at
// least when it moves, so that a strip's list, which grows many times, is copied a few
// times instead of at every step; it shrinks in place down to half its capacity.
struct THeader {
  std::size_t Size;
  std::size_t Capacity;
};
constexpr std::size_t kHeaderBytes = 16;
static_assert(sizeof(THeader) <= kHeaderBytes);

unsigned char* RawOf(void* block) { return static_cast<unsigned char*>(block) - kHeaderBytes; }

THeader HeaderOf(void* block) {
  THeader header;
  std::memcpy(&header, RawOf(block), sizeof header);
  return header;
}

void SetHeader(void* block, THeader header) { std::memcpy(RawOf(block), &header, sizeof header); }

void* AllocateFrom(const api::TAllocator& allocator, std::size_t size, std::size_t capacity) {
  if (allocator.Allocate == nullptr) return AdviseHugePages(std::malloc(size), size);
  if (capacity > SIZE_MAX - kHeaderBytes) return nullptr;
  auto* raw = static_cast<unsigned char*>(allocator.Allocate(capacity + kHeaderBytes));
  if (raw == nullptr) return nullptr;
  void* block = raw + kHeaderBytes;
  SetHeader(block, {size, capacity});
  return block;
}

}  // namespace

void* Allocate(std::size_t n) { return AllocateFrom(api::CallAllocator(), n, n); }

void* Resize(void* block, std::size_t n) {
  const api::TAllocator& allocator = api::CallAllocator();
  if (allocator.Allocate == nullptr) return AdviseHugePages(std::realloc(block, n), n);
  const THeader header = HeaderOf(block);
  if (n <= header.Capacity && n >= header.Capacity / 2) {
    SetHeader(block, {n, header.Capacity});
    return block;
  }
  const std::size_t grown = header.Capacity + header.Capacity / 2;
  void* fresh = AllocateFrom(allocator, n, n > header.Capacity && grown > n ? grown : n);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, block, header.Size < n ? header.Size : n);
  allocator.Deallocate(RawOf(block));
  return fresh;
}

void Release(void* block) {
  const api::TAllocator& allocator = api::CallAllocator();
  if (allocator.Deallocate == nullptr) {
    std::free(block);
  } else {
    allocator.Deallocate(RawOf(block));
  }
}

// A library call is no module run: nothing is kept for a later one.
void BeginRun() {}
void EndRun() {}
void ReleaseKept() {}

}  // namespace lintavor::heap_backend
