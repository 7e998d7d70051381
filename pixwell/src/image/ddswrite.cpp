// DDS writer: a texture with all its levels, in the classic header layout that every DDS
// reader knows (no DX10 header).
#include "image/ddswrite.h"

#include "image/bytereader.h"
#include "image/ddslayout.h"
#include "pixwell/picture.h"

namespace pixwell {

namespace {

using namespace dds;

// One level as it lies in the file: Rows rows of RowBytes bytes each, and for DXT formats a row is
// a row of 4x4 blocks, so RowBytes * Rows is the level's stored size.
struct TLevelShape {
  std::uint64_t RowBytes = 0;  // bytes of one stored row (of texels or of 4x4 blocks)
  std::uint64_t Rows = 0;
};

// DXT1 at 10 x 6 gives 3 blocks of 8 bytes, so 24 bytes a row, and 2 block rows. An uncompressed
// 10 x 6 level gives 40 bytes a row and 6 rows.
TLevelShape ShapeOf(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
  if (IsCompressedFormat(format)) return {BlockRowBytes(format, width), BlockCount(height)};
  return {std::uint64_t{width} * 4, height};
}

// A compressed format value goes into the FourCC field as it is. Any other format is described as
// 32-bit RGB, and only D3DFMT_A8R8G8B8 gets the alpha flag and an alpha mask.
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

// Writes into a buffer already sized and zero-filled by the caller, so depth, caps2 and the
// reserved fields stay zero.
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
  // Compressed formats store the whole top level's size, for example DXT5 at 256 x 256: 64 blocks
  // times 16 bytes, times 64 rows, is 65536. Other formats store the row pitch.
  const std::uint64_t pitchOrSize = compressed ? shape.RowBytes * shape.Rows : shape.RowBytes;
  PutU32(out, kPitchOrLinearSizeAt, static_cast<std::uint32_t>(pitchOrSize));
  PutU32(out, kMipCountAt, levels);
  WritePixelFormat(format, out);
  // The complex and mipmap caps are set only when the chain has more than one level.
  PutU32(out, kCapsAt, kCapsTexture | (levels > 1 ? kCapsComplex | kCapsMipMap : 0));
}

// The stored rows of one level as the texture holds them; false when its layout is not
// what the format demands.
bool LevelRows(const TTexture& texture, std::uint32_t level, TLevelShape& shape,
               const std::uint8_t*& bits, std::uint64_t& pitch) {
  D3DSURFACE_DESC desc;
  if (texture.GetLevelDesc(level, &desc) != PW_OK) return false;
  shape = ShapeOf(texture.GetFormat(), desc.Width, desc.Height);
  bits = texture.LevelBits(level);
  pitch = texture.LevelPitch(level);
  // The texture's pitch must hold a whole stored row, and it must have as many rows as the shape
  // needs, so that WriteDdsTo can read RowBytes bytes at each pitch step. The out parameters are
  // set even when this returns false.
  return bits != nullptr && pitch >= shape.RowBytes && texture.LevelRows(level) >= shape.Rows;
}

}  // namespace

namespace detail {

bool CanWriteDds(const TTexture& texture) {
  const std::uint32_t levels = texture.GetLevelCount();
  D3DSURFACE_DESC top;
  if (!IsSupportedFormat(texture.GetFormat()) || levels == 0 ||
      texture.GetLevelDesc(0, &top) != PW_OK) {
    return false;
  }
  TLevelShape shape;
  const std::uint8_t* bits = nullptr;
  std::uint64_t pitch = 0;
  // Every level is checked, not just the top, so WriteDdsTo can fail before it hands any byte to
  // the sink.
  for (std::uint32_t k = 0; k < levels; ++k) {
    if (!LevelRows(texture, k, shape, bits, pitch)) return false;
  }
  return true;
}

bool WriteDdsTo(const TTexture& texture, const TByteSink& sink) {
  if (!CanWriteDds(texture)) return false;
  const std::uint32_t levels = texture.GetLevelCount();
  D3DSURFACE_DESC top;
  // The result is not checked, because CanWriteDds has just read this same description
  // successfully.
  texture.GetLevelDesc(0, &top);
  std::vector<std::uint8_t> header(kHeaderEnd);
  WriteHeader(texture.GetFormat(), top, levels, header);
  if (!sink(header.data(), header.size())) return false;
  TLevelShape shape;
  const std::uint8_t* bits = nullptr;
  std::uint64_t pitch = 0;
  for (std::uint32_t k = 0; k < levels; ++k) {
    // The result is ignored because CanWriteDds already accepted every level.
    LevelRows(texture, k, shape, bits, pitch);
    // Rows go out one by one, straight from the level: no copy of the file is made.
    for (std::uint64_t y = 0; y < shape.Rows; ++y) {
      // Only RowBytes bytes of each row are sent, so any padding between RowBytes and the pitch is
      // dropped and the rows in the file are tightly packed.
      if (!sink(bits + y * pitch, static_cast<std::size_t>(shape.RowBytes))) return false;
    }
  }
  return true;
}

}  // namespace detail

std::vector<std::uint8_t> WriteDds(const TTexture& texture) {
  try {
    std::vector<std::uint8_t> out;
    // The sink never refuses bytes, so ok is false only when CanWriteDds rejects the texture.
    const bool ok = detail::WriteDdsTo(texture, [&out](const std::uint8_t* bytes, std::size_t n) {
      out.insert(out.end(), bytes, bytes + n);
      return true;
    });
    if (!ok) return {};
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace pixwell
