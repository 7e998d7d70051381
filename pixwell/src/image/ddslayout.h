// The DirectDraw Surface file layout: "DDS ", a 124-byte header with a 32-byte pixel
// format inside it, an optional 20-byte DX10 header, then the levels. Offsets are from
// the start of the file.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pixwell/engine.h"

namespace pixwell::dds {

constexpr std::uint32_t kMagic = MakeFourCC('D', 'D', 'S', ' ');
constexpr std::uint32_t kHeaderSize = 124;
constexpr std::uint32_t kPixelFormatSize = 32;

constexpr std::uint64_t kMagicAt = 0;
constexpr std::uint64_t kSizeAt = 4;
constexpr std::uint64_t kFlagsAt = 8;
constexpr std::uint64_t kHeightAt = 12;
constexpr std::uint64_t kWidthAt = 16;
constexpr std::uint64_t kPitchOrLinearSizeAt = 20;
constexpr std::uint64_t kDepthAt = 24;
constexpr std::uint64_t kMipCountAt = 28;
constexpr std::uint64_t kPixelFormatAt = 76;
constexpr std::uint64_t kPfSizeAt = 76;
constexpr std::uint64_t kPfFlagsAt = 80;
constexpr std::uint64_t kFourCCAt = 84;
constexpr std::uint64_t kBitCountAt = 88;
constexpr std::uint64_t kRedMaskAt = 92;
constexpr std::uint64_t kGreenMaskAt = 96;
constexpr std::uint64_t kBlueMaskAt = 100;
constexpr std::uint64_t kAlphaMaskAt = 104;
constexpr std::uint64_t kCapsAt = 108;
constexpr std::uint64_t kCaps2At = 112;
constexpr std::uint64_t kHeaderEnd = 128;
static_assert(kHeaderEnd == kSizeAt + kHeaderSize);
static_assert(kCapsAt == kPixelFormatAt + kPixelFormatSize);

// DX10 header, after the classic one.
constexpr std::uint64_t kDxgiFormatAt = 128;
constexpr std::uint64_t kDimensionAt = 132;
constexpr std::uint64_t kMiscFlagAt = 136;
constexpr std::uint64_t kArraySizeAt = 140;
constexpr std::uint64_t kDx10HeaderEnd = 148;

// Header flags.
constexpr std::uint32_t kFlagCaps = 0x1;
constexpr std::uint32_t kFlagHeight = 0x2;
constexpr std::uint32_t kFlagWidth = 0x4;
constexpr std::uint32_t kFlagPitch = 0x8;
constexpr std::uint32_t kFlagPixelFormat = 0x1000;
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kFlagLinearSize = 0x80000;
constexpr std::uint32_t kFlagDepth = 0x800000;

// Pixel format flags.
constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfFourCC = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;

// Caps.
constexpr std::uint32_t kCapsComplex = 0x8;
constexpr std::uint32_t kCapsTexture = 0x1000;
constexpr std::uint32_t kCapsMipMap = 0x400000;
constexpr std::uint32_t kCaps2CubeMap = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;

constexpr std::uint32_t kFourCCDx10 = MakeFourCC('D', 'X', '1', '0');
constexpr std::uint32_t kDx10Texture2D = 3;
constexpr std::uint32_t kDx10MiscCube = 0x4;

inline std::uint32_t BlockBytesOf(std::uint32_t format) { return format == D3DFMT_DXT1 ? 8 : 16; }

inline std::uint32_t LevelSide(std::uint32_t side, std::uint32_t level) {
  return std::max(1u, level < 32 ? side >> level : 0u);
}

// Bytes of one level as stored: whole 4x4 blocks for DXT, 4 bytes a texel otherwise.
inline std::uint64_t BlockCount(std::uint32_t texels) {
  return std::max<std::uint64_t>(1, (std::uint64_t{texels} + 3) / 4);
}
inline std::uint64_t BlockRowBytes(std::uint32_t format, std::uint32_t width) {
  return BlockCount(width) * BlockBytesOf(format);
}

}  // namespace pixwell::dds
