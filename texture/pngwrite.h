// A 32-bit bitmap as an RGBA PNG file: colour and alpha in one picture, for paint
// programs that keep the alpha channel with the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "texture/bitmap.h"

namespace karvel {

// The bitmap's texels as an 8-bit RGBA PNG, the fourth byte of each texel as its alpha.
// Empty when the encoder fails.
std::vector<std::uint8_t> PngBytesOf(const TBitmap32& bitmap);

// Writes PngBytesOf to file through a temporary file beside it and a rename, as the BMP
// writer does. False with reason (naming the file) when it cannot be written.
bool SavePngFile(const TBitmap32& bitmap, const std::string& file, std::string& reason);

}  // namespace karvel
