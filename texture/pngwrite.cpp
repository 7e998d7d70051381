/*
 * Encodes a 32-bit bitmap as an RGBA PNG in memory through stb_image_write's callback writer, then
 * writes the bytes to a file through TAtomicFile.
 */
#include "texture/pngwrite.h"

// Static: another part of the program may bring its own copy of the encoder.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <limits>

#include "texture/atomicfile.h"

namespace karvel {
namespace {

// stb calls this as output is produced, possibly many times; each call appends to the vector
// passed as context.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<std::uint8_t> PngBytesOf(const TBitmap32& bitmap) {
  constexpr std::uint32_t kIntMax = std::numeric_limits<int>::max();
  // The encoder takes int sizes and an int row stride, so width x 4 must fit in an int, which caps
  // Width at INT_MAX / 4.
  if (bitmap.Width() == 0 || bitmap.Height() == 0 || bitmap.Width() > kIntMax / 4 ||
      bitmap.Height() > kIntMax)
    return {};
  // Texels are blue, green, red, alpha in memory; PNG wants red first.
  std::vector<std::uint8_t> rgba(bitmap.Pixels().begin(), bitmap.Pixels().end());
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
  std::vector<std::uint8_t> png;
  const int width = static_cast<int>(bitmap.Width());
  if (!stbi_write_png_to_func(&AppendBytes, &png, width, static_cast<int>(bitmap.Height()), 4,
                              rgba.data(), width * 4))
    return {};
  return png;
}

bool SavePngFile(const TBitmap32& bitmap, const std::string& file, std::string& reason) {
  const std::vector<std::uint8_t> png = PngBytesOf(bitmap);
  if (png.empty()) {
    reason = file + ": the picture could not be encoded as PNG";
    return false;
  }
  TAtomicFile out(file);
  out.Write(png.data(), png.size());
  // An encoding failure gets its own reason naming the file; otherwise Commit supplies the reason.
  return out.Commit(true, reason);
}

}  // namespace karvel
