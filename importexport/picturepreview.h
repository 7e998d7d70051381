// A picture file's top level as 32-bit texels, for the import dialog's preview pane.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "texture/bitmap.h"

namespace karvel {

// Level 0 of any picture the texture library reads (compressed DDS levels decoded), each
// texel blue, green, red, alpha. Null, with reason, when the file cannot be read or is
// larger than maxBytes (a preview never reads a huge file just to show a thumbnail).
std::unique_ptr<TBitmap32> ReadPicturePreview(const std::string& file, std::string& reason,
                                              std::uint64_t maxBytes = 64u << 20);

}  // namespace karvel
