// DDS writer: a texture with all its levels, in the classic header layout that every DDS
// reader knows (no DX10 header).
#include "image/bytereader.h"
#include "image/ddslayout.h"
#include "pixwell/picture.h"

namespace pixwell {

namespace {

using namespace dds;

struct TLevelShape {
  std::uint64_t RowBytes = 0;  // bytes of one stored row (of texels or of 4x4 blocks)
  std::uint64_t Rows = 0;
};

TLevelShape ShapeOf(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
  if (IsCompressedFormat(format)) return {BlockRowBytes(format, width), BlockCount(height)};
  return {std::uint64_t{width} * 4, height};
}

void WritePixelFormat(std::uint32_t format, std::vector<std::uint8_t>& out) {
  PutU32(out, kPfSizeAt, kPixelFormatSize);
  if (IsCompressedFormat(format)) {
    PutU32(out, kPfFlagsAt, kPfFourCC);
    PutU32(out, kFourCCAt, format);
    return;
  }
  const bool alpha = format == D3DFMT_A8R8G8B8;
  PutU32(out, kPfFlagsAt, kPfRgb | (alpha ? kPfAlphaPixels : 0));
  PutU32(out, kBitCountAt, 32);
  PutU32(out, kRedMaskAt, 0x00FF0000);
  PutU32(out, kGreenMaskAt, 0x0000FF00);
  PutU32(out, kBlueMaskAt, 0x000000FF);
  PutU32(out, kAlphaMaskAt, alpha ? 0xFF000000 : 0);
}

void WriteHeader(std::uint32_t format, const D3DSURFACE_DESC& top, std::uint32_t levels,
                 std::vector<std::uint8_t>& out) {
  const bool compressed = IsCompressedFormat(format);
  const TLevelShape shape = ShapeOf(format, top.Width, top.Height);
  PutU32(out, kMagicAt, kMagic);
  PutU32(out, kSizeAt, kHeaderSize);
  PutU32(out, kFlagsAt,
         kFlagCaps | kFlagHeight | kFlagWidth | kFlagPixelFormat | kFlagMipCount |
             (compressed ? kFlagLinearSize : kFlagPitch));
  PutU32(out, kHeightAt, top.Height);
  PutU32(out, kWidthAt, top.Width);
  const std::uint64_t pitchOrSize = compressed ? shape.RowBytes * shape.Rows : shape.RowBytes;
  PutU32(out, kPitchOrLinearSizeAt, static_cast<std::uint32_t>(pitchOrSize));
  PutU32(out, kMipCountAt, levels);
  WritePixelFormat(format, out);
  PutU32(out, kCapsAt, kCapsTexture | (levels > 1 ? kCapsComplex | kCapsMipMap : 0));
}

// Appends the stored rows of one level; false when the texture's layout is not what the
// format demands.
bool AppendLevel(const TTexture& texture, std::uint32_t level, std::vector<std::uint8_t>& out) {
  D3DSURFACE_DESC desc;
  if (texture.GetLevelDesc(level, &desc) != PW_OK) return false;
  const TLevelShape shape = ShapeOf(texture.GetFormat(), desc.Width, desc.Height);
  const std::uint8_t* bits = texture.LevelBits(level);
  const std::uint64_t pitch = texture.LevelPitch(level);
  if (bits == nullptr || pitch < shape.RowBytes || texture.LevelRows(level) < shape.Rows) {
    return false;
  }
  for (std::uint64_t y = 0; y < shape.Rows; ++y) {
    const std::uint8_t* row = bits + y * pitch;
    out.insert(out.end(), row, row + shape.RowBytes);
  }
  return true;
}

std::uint64_t TotalLevelBytes(const TTexture& texture) {
  std::uint64_t total = 0;
  for (std::uint32_t k = 0; k < texture.GetLevelCount(); ++k) {
    D3DSURFACE_DESC desc;
    if (texture.GetLevelDesc(k, &desc) != PW_OK) break;
    const TLevelShape shape = ShapeOf(texture.GetFormat(), desc.Width, desc.Height);
    total += shape.RowBytes * shape.Rows;
  }
  return total;
}

}  // namespace

std::vector<std::uint8_t> WriteDds(const TTexture& texture) {
  const std::uint32_t format = texture.GetFormat();
  const std::uint32_t levels = texture.GetLevelCount();
  D3DSURFACE_DESC top;
  if (!IsSupportedFormat(format) || levels == 0 || texture.GetLevelDesc(0, &top) != PW_OK) {
    return {};
  }
  try {
    std::vector<std::uint8_t> out(kHeaderEnd);
    out.reserve(kHeaderEnd + TotalLevelBytes(texture));
    WriteHeader(format, top, levels, out);
    for (std::uint32_t k = 0; k < levels; ++k) {
      if (!AppendLevel(texture, k, out)) return {};
    }
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace pixwell
