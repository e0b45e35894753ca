// Huge pages for the large blocks of the C library's heap on Linux.
#pragma once

#include <cstddef>

namespace lintavor {

// Blocks from this size on are advised.
constexpr std::size_t kHugePageBlock = std::size_t{4} << 20;

// Asks the system to back block (n bytes, from malloc or realloc) with huge pages where it
// grants them on request; blocks below kHugePageBlock and null are left alone. Returns
// block. The advice only changes how the memory is mapped, and it keeps the block's mapping
// in one piece.
void* AdviseHugePages(void* block, std::size_t n);

}  // namespace lintavor
