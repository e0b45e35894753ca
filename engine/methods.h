// The five selection methods by index and by name. The index is the order of the setup
// dialog's radio items, the value of Method in the setup block and the position in the
// engine's method table; every list of the methods' names is this one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lintavor {

enum : std::int32_t { kRN = 0, kLNRN = 1, kLS = 2, kLNLN = 3, kLNLS = 4, kMethodCount = 5 };

inline constexpr std::array<const char*, kMethodCount> kMethodNames = {"RN", "LNRN", "LS", "LNLN",
                                                                       "LNLS"};

// The index of the method named name (exact case), or -1.
constexpr std::int32_t MethodByName(std::string_view name) {
  for (std::int32_t m = 0; m < kMethodCount; ++m) {
    if (name == kMethodNames[m]) return m;
  }
  return -1;
}

// The method of a run without a setup block, and the dialog's preset without one.
inline constexpr std::int32_t kDefaultMethod = MethodByName("LNLN");
static_assert(kDefaultMethod >= 0, "the default method is one of the five");

}  // namespace lintavor
