// The engine reads its tables and the mesh in no particular order on large meshes; with small
// pages nearly every such read also misses the address translation cache, and every first
// touch of a fresh block faults in only 4 KB.
#include "mesh/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace lintavor {

void* AdviseHugePages(void* block, std::size_t n) {
  if (block == nullptr || n < kHugePageBlock) return block;
  constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + n) & ~(kHugePage - 1);
  // A system without transparent huge pages refuses the advice; the block is as good.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  return block;
}

}  // namespace lintavor
