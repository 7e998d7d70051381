#include "texture/bitmap.h"

namespace karvel {

TBitmap32::TBitmap32(std::uint32_t width, std::uint32_t height)
    : FWidth(width), FHeight(height), FPixels(std::size_t{width} * 4 * height) {}

std::vector<std::uint8_t> TBitmap32::BmpBytes() const { return {}; }

bool TBitmap32::SaveToFile(const std::string& file, std::string& reason) const {
  reason = file + ": not written";
  return false;
}

TDepthTexts DepthTexts(std::uint32_t) { return {"unknown", "unknown"}; }

int BuildColourBitmap(TTextureOps&, const std::string&, std::unique_ptr<TBitmap32>& out,
                      TPreviewInfo*) {
  out.reset();
  return -1;
}

int BuildAlphaBitmap(TTextureOps&, const std::string&, std::unique_ptr<TBitmap32>& out,
                     TPreviewInfo*) {
  out.reset();
  return -1;
}

std::string AlphaFileName(const std::string& file) { return file; }

}  // namespace karvel
