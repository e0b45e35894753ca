// A dynamic array's reference count as a host reads it: the signed 32-bit word 8 bytes
// before element 0.
#pragma once

#include <cstdint>
#include <cstring>

namespace lintavor::testing {

template <class E>
std::int32_t RefCountOf(const E* ref) {
  std::int32_t count;
  std::memcpy(&count, reinterpret_cast<const unsigned char*>(ref) - 8, sizeof count);
  return count;
}

}  // namespace lintavor::testing
