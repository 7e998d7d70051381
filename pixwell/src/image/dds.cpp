// DDS reader: DXT1 to DXT5 (classic FourCC or the DX10 header's BC1 to BC3) kept as
// stored with every level; uncompressed RGB formats described by masks (or the DX10
// header's 8-bit RGBA and BGRA formats) converted to A8R8G8B8 texels.
#include <string>

#include "image/bitfields.h"
#include "image/bytereader.h"
#include "image/ddslayout.h"
#include "image/readerutil.h"

namespace pixwell {

namespace {

using namespace dds;

// How the levels are stored in the file.
struct TDdsFormat {
  // A DXT code for compressed data, or A8R8G8B8 or X8R8G8B8 from UseMasks depending on whether
  // there is an alpha mask.
  std::uint32_t Format = D3DFMT_UNKNOWN;  // what the picture becomes
  bool Compressed = false;
  unsigned BytesPerPixel = 0;  // uncompressed only
  TBitFields Fields;           // uncompressed only
  // Starts just after the classic header; ReadDx10Header moves it past the extra header.
  std::uint64_t DataAt = kHeaderEnd;
};

TPictureResult Invalid(std::string reason) {
  return PictureFailure(peInvalidData, std::move(reason));
}
TPictureResult NotSupported(std::string reason) {
  return PictureFailure(peNotSupported, std::move(reason));
}

// "ATI2" for a four-character code, the number for a Direct3D format number.
std::string FourCCText(std::uint32_t code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<char>(code >> (8 * i));
    // Any byte outside printable ASCII means the value is a format number, so the whole code is
    // printed in decimal instead; the low byte is the first character.
    if (c < 0x20 || c >= 0x7F) return std::to_string(code);
    text += c;
  }
  return text;
}

bool IsDxt(std::uint32_t code) {
  return code == D3DFMT_DXT1 || code == D3DFMT_DXT2 || code == D3DFMT_DXT3 || code == D3DFMT_DXT4 ||
         code == D3DFMT_DXT5;
}

TPictureResult UseMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a,
                        unsigned bytesPerPixel, TDdsFormat& fmt) {
  // MakeBitFields refuses gapped masks, masks wider than the pixel and all-zero colour masks; on
  // success Compressed stays false, so every level is converted.
  if (!MakeBitFields(r, g, b, a, bytesPerPixel, fmt.Fields)) {
    return Invalid("DDS colour masks are not valid for " + std::to_string(8 * bytesPerPixel) +
                   "-bit pixels");
  }
  fmt.BytesPerPixel = bytesPerPixel;
  fmt.Format = fmt.Fields.HasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  return {};
}

// Maps the DX10 format number onto the same targets the classic header gives: the BC numbers
// become DXT codes kept compressed, and the 8-bit RGBA and BGRA numbers become masks.
TPictureResult UseDxgiFormat(std::uint32_t dxgi, TDdsFormat& fmt) {
  switch (dxgi) {
    case 70:
    case 71:
    case 72:
      fmt.Format = D3DFMT_DXT1;
      break;  // BC1 typeless, unorm, srgb
    case 73:
    case 74:
    case 75:
      fmt.Format = D3DFMT_DXT3;
      break;  // BC2
    case 76:
    case 77:
    case 78:
      fmt.Format = D3DFMT_DXT5;
      break;  // BC3
    case 28:
    case 29:  // R8G8B8A8 unorm, srgb
      return UseMasks(0xFF, 0xFF00, 0xFF0000, 0xFF000000, 4, fmt);
    case 87:
    case 91:  // B8G8R8A8 unorm, srgb
      return UseMasks(0xFF0000, 0xFF00, 0xFF, 0xFF000000, 4, fmt);
    case 88:
    case 93:  // B8G8R8X8 unorm, srgb
      return UseMasks(0xFF0000, 0xFF00, 0xFF, 0, 4, fmt);
    default:
      return NotSupported("DDS with DXGI format " + std::to_string(dxgi) + " is not supported");
  }
  // Reached only by the BC cases, because the mask cases return from UseMasks above.
  fmt.Compressed = true;
  return {};
}

TPictureResult ReadDx10Header(TByteReader& in, TDdsFormat& fmt) {
  // Checked before any field is read, so a short file gets this message and not one built from
  // fields that read as 0.
  if (!in.Has(kHeaderEnd, kDx10HeaderEnd - kHeaderEnd))
    return Invalid("DDS DX10 header is cut short");
  fmt.DataAt = kDx10HeaderEnd;
  const std::uint32_t arraySize = in.U32(kArraySizeAt);
  if (in.U32(kDimensionAt) != kDx10Texture2D) {
    return NotSupported("DDS textures other than plain 2D ones are not supported");
  }
  if ((in.U32(kMiscFlagAt) & kDx10MiscCube) != 0) {
    return NotSupported("DDS cube maps are not supported");
  }
  // An array size of 0 counts as broken data, while more than 1 is a valid file that this reader
  // does not handle.
  if (arraySize == 0) return Invalid("DDS DX10 header has an array size of 0");
  if (arraySize != 1) return NotSupported("DDS texture arrays are not supported");
  return UseDxgiFormat(in.U32(kDxgiFormatAt), fmt);
}

TPictureResult ReadPixelFormat(TByteReader& in, TDdsFormat& fmt) {
  const std::uint32_t flags = in.U32(kPfFlagsAt);
  const std::uint32_t fourCC = in.U32(kFourCCAt);
  if ((flags & kPfFourCC) != 0) {
    // The DX10 FourCC takes the format from the extra header and ignores the masks.
    if (fourCC == kFourCCDx10) return ReadDx10Header(in, fmt);
    if (IsDxt(fourCC)) {
      fmt.Format = fourCC;
      fmt.Compressed = true;
      return {};
    }
    // Some writers put a Direct3D format number where the FourCC goes.
    if (fourCC == D3DFMT_A8R8G8B8) return UseMasks(0xFF0000, 0xFF00, 0xFF, 0xFF000000, 4, fmt);
    if (fourCC == D3DFMT_X8R8G8B8) return UseMasks(0xFF0000, 0xFF00, 0xFF, 0, 4, fmt);
    return NotSupported("DDS format " + FourCCText(fourCC) + " is not supported");
  }
  if ((flags & kPfRgb) == 0) return NotSupported("DDS without RGB or DXT data is not supported");
  const std::uint32_t bits = in.U32(kBitCountAt);
  if (bits != 16 && bits != 24 && bits != 32) {
    return NotSupported("DDS of " + std::to_string(bits) + " bits per pixel is not supported");
  }
  // The alpha mask counts only when the alpha-pixels flag is set; otherwise any value stored there
  // is ignored and every texel gets alpha 0xFF.
  const std::uint32_t alpha = (flags & kPfAlphaPixels) != 0 ? in.U32(kAlphaMaskAt) : 0;
  // bits / 8 gives 2, 3 or 4 bytes per pixel, the widths ConvertMaskedRow handles.
  return UseMasks(in.U32(kRedMaskAt), in.U32(kGreenMaskAt), in.U32(kBlueMaskAt), alpha, bits / 8,
                  fmt);
}

// Counts the levels down to a 1-pixel longest side: for 256 x 64 the loop halves 256, 128, 64, 32,
// 16, 8, 4 and 2, giving 9 levels.
std::uint32_t FullChain(std::uint32_t width, std::uint32_t height) {
  std::uint32_t levels = 1;
  for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1) ++levels;
  return levels;
}

// Size checks on the classic header; on success, levels is the number of stored levels.
TPictureResult ReadHeader(TByteReader& in, std::uint32_t& levels) {
  if (in.Size() < 4 || in.U32(kMagicAt) != kMagic) return Invalid("the file is not a DDS picture");
  // Makes sure the whole classic header is there, so later reads of its fields do not quietly fall
  // back to 0.
  if (!in.Has(0, kHeaderEnd)) return Invalid("DDS header is cut short");
  if (in.U32(kSizeAt) != kHeaderSize) {
    return Invalid("DDS header size " + std::to_string(in.U32(kSizeAt)) + " is not 124");
  }
  if (in.U32(kPfSizeAt) != kPixelFormatSize) {
    return Invalid("DDS pixel format size " + std::to_string(in.U32(kPfSizeAt)) + " is not 32");
  }
  const std::uint32_t width = in.U32(kWidthAt);
  const std::uint32_t height = in.U32(kHeightAt);
  if (TPictureResult r = CheckSides(width, height, "DDS"); !r) return r;
  if ((in.U32(kCaps2At) & kCaps2CubeMap) != 0)
    return NotSupported("DDS cube maps are not supported");
  if ((in.U32(kCaps2At) & kCaps2Volume) != 0 ||
      ((in.U32(kFlagsAt) & kFlagDepth) != 0 && in.U32(kDepthAt) > 1)) {
    return NotSupported("DDS volume textures are not supported");
  }
  // Older writers leave the count at 0 for a single level.
  levels = (in.U32(kFlagsAt) & kFlagMipCount) != 0 ? std::max(1u, in.U32(kMipCountAt)) : 1;
  // A 4 x 4 texture allows at most 3 levels, so a header claiming thousands is refused before any
  // level size is summed.
  if (levels > FullChain(width, height)) {
    return Invalid("DDS claims " + std::to_string(levels) + " levels, more than a " +
                   std::to_string(width) + " x " + std::to_string(height) + " texture has");
  }
  return {};
}

std::uint64_t StoredLevelBytes(const TDdsFormat& fmt, std::uint32_t w, std::uint32_t h) {
  if (fmt.Compressed) return BlockRowBytes(fmt.Format, w) * BlockCount(h);
  // Uncompressed levels are stored with no row padding: a 3 x 2 level of 24-bit pixels is 18
  // bytes.
  return std::uint64_t{w} * h * fmt.BytesPerPixel;
}

// Checks that every level is in the file before anything is allocated.
TPictureResult CheckLength(const TByteReader& in, const TDdsFormat& fmt, std::uint32_t width,
                           std::uint32_t height, std::uint32_t levels) {
  // Sums in 64 bits and stops at the first level that ends past the file, so the message names
  // that level; ReadDdsBytes relies on this and reads levels without checking again.
  std::uint64_t end = fmt.DataAt;
  for (std::uint32_t k = 0; k < levels; ++k) {
    end += StoredLevelBytes(fmt, LevelSide(width, k), LevelSide(height, k));
    if (end > in.Size()) {
      return Invalid("DDS file ends inside level " + std::to_string(k) + " (it needs " +
                     std::to_string(end) + " bytes, the file has " + std::to_string(in.Size()) +
                     ")");
    }
  }
  return {};
}

std::vector<std::uint8_t> ConvertLevel(std::span<const std::uint8_t> stored, const TDdsFormat& fmt,
                                       std::uint32_t w, std::uint32_t h) {
  // Stored rows lie w * BytesPerPixel bytes apart and texel rows w * 4 bytes apart: for w = 3 and
  // 2-byte pixels they start every 6 and every 12 bytes.
  std::vector<std::uint8_t> texels(std::uint64_t{w} * h * 4);
  const std::uint64_t srcPitch = std::uint64_t{w} * fmt.BytesPerPixel;
  for (std::uint64_t y = 0; y < h; ++y) {
    ConvertMaskedRow(stored.data() + y * srcPitch, fmt.BytesPerPixel, w, fmt.Fields,
                     texels.data() + y * w * 4);
  }
  return texels;
}

TPictureResult ReadDdsBytes(std::span<const std::uint8_t> bytes) {
  TByteReader in(bytes);
  std::uint32_t levels = 0;
  TDdsFormat fmt;
  // The order matters: ReadHeader checks the sides and the level count, ReadPixelFormat may move
  // DataAt past the DX10 header, and CheckLength needs both before anything is copied.
  if (TPictureResult r = ReadHeader(in, levels); !r) return r;
  if (TPictureResult r = ReadPixelFormat(in, fmt); !r) return r;
  // Read again here, because ReadHeader checked the sides but hands back only the level count.
  const std::uint32_t width = in.U32(kWidthAt);
  const std::uint32_t height = in.U32(kHeightAt);
  if (TPictureResult r = CheckLength(in, fmt, width, height, levels); !r) return r;

  TPictureResult result;
  TPicture& picture = result.Picture;
  // Levels starts empty and gets one entry per stored level, the largest first.
  picture = {pkDds, fmt.Format, width, height, {}};
  std::uint64_t at = fmt.DataAt;
  for (std::uint32_t k = 0; k < levels; ++k) {
    const std::uint32_t w = LevelSide(width, k);
    const std::uint32_t h = LevelSide(height, k);
    const std::uint64_t size = StoredLevelBytes(fmt, w, h);
    // Never empty here, since CheckLength has shown that every level lies inside the file.
    const std::span<const std::uint8_t> stored = in.Bytes(at, size);
    if (fmt.Compressed) {
      // Compressed levels are copied byte for byte, while uncompressed ones become w * h * 4 texel
      // bytes.
      picture.Levels.emplace_back(stored.begin(), stored.end());
    } else {
      picture.Levels.push_back(ConvertLevel(stored, fmt, w, h));
    }
    at += size;
  }
  return result;
}

}  // namespace

TPictureResult ReadDds(std::span<const std::uint8_t> bytes) {
  return GuardAllocation([bytes] { return ReadDdsBytes(bytes); });
}

}  // namespace pixwell
