// The beetle is drawn at compile time from a few shapes, so the picture is plain constant
// data like the rest of the form definition, with nothing to load or decode at run time.
#include "ui/beetle.h"

#include <array>
#include <cstdint>

namespace lintavor {
namespace {

constexpr int kWidth = 84;
constexpr int kHeight = 80;

enum Ink : std::uint8_t { kGrey, kBlack, kRed, kDarkRed, kBlue, kLightBlue, kWhite, kHighlight };

constexpr std::array<TRgb, 256> MakePalette() {
  std::array<TRgb, 256> p{};  // the unused entries stay black
  p[kGrey] = {191, 191, 191};
  p[kBlack] = {0, 0, 0};
  p[kRed] = {224, 32, 24};
  p[kDarkRed] = {144, 16, 16};
  p[kBlue] = {32, 64, 208};
  p[kLightBlue] = {112, 160, 255};
  p[kWhite] = {255, 255, 255};
  p[kHighlight] = {255, 128, 112};
  return p;
}

using Pixels = std::array<std::uint8_t, kWidth * kHeight>;

// Shapes are tested at pixel centres.
constexpr void Ellipse(Pixels& px, double cx, double cy, double rx, double ry, Ink ink) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = (x + 0.5 - cx) / rx;
      const double dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) px[y * kWidth + x] = ink;
    }
  }
}

// A stroke of the given half width from (x0, y0) to (x1, y1), with round ends.
constexpr void Line(Pixels& px, double x0, double y0, double x1, double y1, double half, Ink ink) {
  const double vx = x1 - x0;
  const double vy = y1 - y0;
  const double len2 = vx * vx + vy * vy;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double px0 = x + 0.5 - x0;
      const double py0 = y + 0.5 - y0;
      double t = (px0 * vx + py0 * vy) / len2;
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      const double dx = px0 - t * vx;
      const double dy = py0 - t * vy;
      if (dx * dx + dy * dy <= half * half) px[y * kWidth + x] = ink;
    }
  }
}

// A leg: a thigh and a bent shank, mirrored for the right side.
constexpr void Leg(Pixels& px, double y, double knee_dx, double knee_dy, double foot_dx,
                   double foot_dy) {
  for (const double side : {-1.0, 1.0}) {
    const double hip_x = 42 + side * 14;
    const double knee_x = hip_x + side * knee_dx;
    Line(px, hip_x, y, knee_x, y + knee_dy, 1.4, kBlack);
    Line(px, knee_x, y + knee_dy, knee_x + side * foot_dx, y + knee_dy + foot_dy, 1.1, kBlack);
  }
}

constexpr Pixels DrawBeetle() {
  Pixels px{};  // all kGrey, the background
  // Legs and antennae lie under the body.
  Leg(px, 36, 16, -6, 6, -6);
  Leg(px, 48, 18, 0, 6, 4);
  Leg(px, 60, 16, 6, 6, 8);
  for (const double side : {-1.0, 1.0}) {
    Line(px, 42 + side * 4, 12, 42 + side * 12, 4, 1.1, kBlack);
    Line(px, 42 + side * 12, 4, 42 + side * 18, 3, 1.1, kBlack);
    Ellipse(px, 42 + side * 19, 3.5, 2.6, 2.6, kBlue);
  }
  // Head, with big cartoon eyes.
  Ellipse(px, 42, 17, 11, 9, kBlack);
  Ellipse(px, 42, 17, 9.5, 7.5, kBlue);
  Ellipse(px, 37.5, 15.5, 3.6, 4, kWhite);
  Ellipse(px, 46.5, 15.5, 3.6, 4, kWhite);
  Ellipse(px, 38.2, 16.5, 1.7, 2, kBlack);
  Ellipse(px, 45.8, 16.5, 1.7, 2, kBlack);
  Ellipse(px, 39, 13, 3, 1.2, kLightBlue);
  // Shell: a black rim, two red wing covers parted by a black seam, black spots.
  Ellipse(px, 42, 50, 25, 27, kBlack);
  Ellipse(px, 42, 50, 23, 25, kRed);
  Ellipse(px, 42, 52, 21.5, 22, kRed);
  Line(px, 42, 27, 42, 76, 1.2, kBlack);
  Ellipse(px, 42, 29, 15, 5, kBlack);  // the neck shield between head and shell
  Ellipse(px, 39, 28, 5, 1.5, kBlue);
  Ellipse(px, 31, 40, 4.5, 4.5, kBlack);
  Ellipse(px, 53, 40, 4.5, 4.5, kBlack);
  Ellipse(px, 29, 56, 5, 5, kBlack);
  Ellipse(px, 55, 56, 5, 5, kBlack);
  Ellipse(px, 36, 68, 3.5, 3.5, kBlack);
  Ellipse(px, 48, 68, 3.5, 3.5, kBlack);
  // Shine and shade give the shell its roundness.
  Ellipse(px, 30, 35, 4, 2, kHighlight);
  Ellipse(px, 26, 47, 1.6, 4, kHighlight);
  Line(px, 58, 66, 50, 73, 1.0, kDarkRed);
  return px;
}

constexpr std::array<TRgb, 256> kPalette = MakePalette();
constexpr Pixels kPixels = DrawBeetle();
static_assert(kPixels[(kHeight - 1) * kWidth] == kGrey, "the bottom-left pixel is the background");

}  // namespace

const TBitmap8 BeetlePicture{kWidth, kHeight, kPalette, kPixels};

}  // namespace lintavor
