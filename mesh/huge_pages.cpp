// The engine reads its tables and the mesh in no particular order on large meshes; with small
// pages nearly every such read also misses the address translation cache, and every first
// touch of a fresh block faults in only 4 KB.
#include "mesh/huge_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace lintavor {

void* AdviseHugePages(void* block, std::size_t n) {
  if (block == nullptr || n < kHugePageBlock) return block;
  // The advice covers the block's whole pages, which for a block of its own mapping is the
  // whole mapping. Advising only the huge-page-aligned interior would split the mapping in
  // three, and the C library can then no longer grow the block by remapping it: every
  // resize would copy it.
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = start & ~(page - 1);
  const std::uintptr_t last = (start + n + page - 1) & ~(page - 1);
  // A system without transparent huge pages refuses the advice; the block is as good.
  madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  return block;
}

}  // namespace lintavor
