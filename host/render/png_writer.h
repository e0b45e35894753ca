// PNG encoding of an RGB picture through libpng.
#pragma once

#include <string>

#include "host/render/image.h"

namespace orvu {

// The bytes of the PNG file. Throws Error when libpng fails.
std::string EncodePng(const Image& image);

}  // namespace orvu
