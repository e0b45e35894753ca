// An 8-bit palette picture: 256 palette colours and one palette index per pixel.
#pragma once

#include <cstdint>
#include <span>

namespace lintavor {

struct TRgb {
  std::uint8_t R, G, B;
};

struct TBitmap8 {
  int Width;
  int Height;
  std::span<const TRgb> Palette;         // 256 entries
  std::span<const std::uint8_t> Pixels;  // Width * Height indices, rows from the top

  std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
  // A transparently drawn picture leaves out the colour of its bottom-left pixel.
  std::uint8_t TransparentIndex() const { return At(0, Height - 1); }
};

}  // namespace lintavor
