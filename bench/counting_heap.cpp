// The shared heap's platform primitives for the benchmarks: the C library's heap, with each
// block's size kept in a header so that live and peak bytes can be counted exactly. Linked
// into the benchmark ahead of lintavor_mesh, it takes the place of shared_heap_libc.cpp and,
// like it, advises the large blocks onto huge pages.
#include <cstdlib>
#include <cstring>

#include "bench/heap_meter.h"
#include "mesh/huge_pages.h"
#include "mesh/shared_heap_backend.h"

namespace lintavor {
namespace {

constexpr std::size_t kHeader = 16;  // keeps the blocks as aligned as malloc's

std::size_t live = 0;
std::size_t peak = 0;

std::size_t SizeOf(const unsigned char* raw) {
  std::size_t n;
  std::memcpy(&n, raw, sizeof n);
  return n;
}

void* Track(unsigned char* raw, std::size_t n) {
  AdviseHugePages(raw, n + kHeader);
  std::memcpy(raw, &n, sizeof n);
  live += n;
  if (live > peak) peak = live;
  return raw + kHeader;
}

}  // namespace

namespace heap_backend {

void* Allocate(std::size_t n) {
  auto* raw = static_cast<unsigned char*>(std::malloc(n + kHeader));
  return raw == nullptr ? nullptr : Track(raw, n);
}

void* Resize(void* block, std::size_t n) {
  unsigned char* raw = static_cast<unsigned char*>(block) - kHeader;
  const std::size_t old = SizeOf(raw);
  auto* moved = static_cast<unsigned char*>(std::realloc(raw, n + kHeader));
  if (moved == nullptr) return nullptr;
  live -= old;
  return Track(moved, n);
}

void Release(void* block) {
  if (block == nullptr) return;
  unsigned char* raw = static_cast<unsigned char*>(block) - kHeader;
  live -= SizeOf(raw);
  std::free(raw);
}

// The C library keeps freed memory itself, as under the module's Linux heap.
void BeginRun() {}
void EndRun() {}
void ReleaseKept() {}

}  // namespace heap_backend

namespace bench {

std::size_t HeapLiveBytes() { return live; }
std::size_t HeapPeakBytes() { return peak; }
void ResetHeapPeak() { peak = live; }

}  // namespace bench
}  // namespace lintavor
