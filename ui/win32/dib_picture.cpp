/*
 * Copies a palette picture into a top-down DIB section and draws it through a temporary memory DC,
 * taking the colour to leave out from the picture's palette.
 */
#include "ui/win32/dib_picture.h"

#include <cstring>

namespace lintavor::win32 {
namespace {

// BITMAPINFO with room for the full 256-entry colour table.
struct TPaletteInfo {
  BITMAPINFOHEADER Header;
  RGBQUAD Colors[256];
};

}  // namespace

HBITMAP CreatePictureBitmap(const TBitmap8& picture) {
  TPaletteInfo info{};
  info.Header.biSize = sizeof(BITMAPINFOHEADER);
  info.Header.biWidth = picture.Width;
  info.Header.biHeight = -picture.Height;  // rows from the top, as the picture stores them
  info.Header.biPlanes = 1;
  info.Header.biBitCount = 8;
  info.Header.biCompression = BI_RGB;
  info.Header.biClrUsed = 256;
  // RGBQUAD stores blue first; entries past a shorter palette stay black from the zeroed info.
  for (std::size_t i = 0; i < picture.Palette.size() && i < 256; ++i) {
    info.Colors[i] = {picture.Palette[i].B, picture.Palette[i].G, picture.Palette[i].R, 0};
  }
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                    &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  // DIB rows are padded to four bytes.
  const int stride = (picture.Width + 3) & ~3;
  auto* rows = static_cast<unsigned char*>(bits);
  // Pixels has no padding, so rows are copied singly: at width 5 the stride is 8, and row 2 goes
  // from offset 10 to 16.
  for (int y = 0; y < picture.Height; ++y) {
    std::memcpy(rows + static_cast<std::size_t>(y) * stride,
                picture.Pixels.data() + static_cast<std::size_t>(y) * picture.Width,
                static_cast<std::size_t>(picture.Width));
  }
  return bitmap;
}

void DrawPictureTransparent(HDC dc, int x, int y, HBITMAP bitmap, const TBitmap8& picture) {
  HDC source = CreateCompatibleDC(dc);
  if (source == nullptr) return;
  HGDIOBJ previous = SelectObject(source, bitmap);
  // Matching is by colour, not index, so another palette entry with the same RGB is left out too.
  const TRgb key = picture.Palette[picture.TransparentIndex()];
  GdiTransparentBlt(dc, x, y, picture.Width, picture.Height, source, 0, 0, picture.Width,
                    picture.Height, RGB(key.R, key.G, key.B));
  // A bitmap still selected into a DC cannot be deleted by its owner.
  SelectObject(source, previous);
  DeleteDC(source);
}

}  // namespace lintavor::win32
