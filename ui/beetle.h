// The bug form's picture: a cartoon beetle in blue, red and black on light grey
// (191, 191, 191), 84 x 80 pixels with a 256-colour palette.
#pragma once

#include "ui/bitmap8.h"

namespace lintavor {

extern const TBitmap8 BeetlePicture;

}  // namespace lintavor
