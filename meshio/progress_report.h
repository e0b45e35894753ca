// How far a long read has come, for a caller that shows it: the readers call it now and
// then with what they do ("reading FILE", "parsing") and the bytes done of the total (0
// when the total is unknown). An empty one is not called.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace meshio {

using Progress =
    std::function<void(std::string_view stage, std::uint64_t done, std::uint64_t total)>;

}  // namespace meshio
