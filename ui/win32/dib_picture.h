// An 8-bit palette picture of a form definition as a Windows bitmap, drawn transparently.
#pragma once

#include <windows.h>

#include "ui/bitmap8.h"

namespace lintavor::win32 {

// A device-independent bitmap with the picture's palette and pixels; the caller deletes
// it with DeleteObject. Null when Windows cannot make one.
HBITMAP CreatePictureBitmap(const TBitmap8& picture);

// Draws bitmap (made from picture) at x, y on dc, leaving out every pixel of the colour of
// the picture's bottom-left pixel, so that what dc already shows there stays.
void DrawPictureTransparent(HDC dc, int x, int y, HBITMAP bitmap, const TBitmap8& picture);

}  // namespace lintavor::win32
