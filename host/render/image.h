// An 8-bit RGB picture, rows from the top.
#pragma once

#include <cstdint>
#include <vector>

namespace orvu {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
};

}  // namespace orvu
