// Level-to-level work inside Pixwell: views of one level in any supported format, and
// conversion between formats through 32-bit A8R8G8B8 texels. Functions here may throw
// std::bad_alloc; the exports catch it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixwell/engine.h"

namespace pixwell::detail {

// One level as laid out in memory: rows of texels, or rows of 4x4 blocks for DXT.
struct TConstLevel {
  std::uint32_t Format = D3DFMT_UNKNOWN;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::size_t Pitch = 0;
  const std::uint8_t* Bits = nullptr;
};

struct TMutableLevel {
  std::uint32_t Format = D3DFMT_UNKNOWN;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::size_t Pitch = 0;
  std::uint8_t* Bits = nullptr;
};

// Bytes of one row of data (texels or blocks) and the number of such rows.
std::size_t RowBytes(std::uint32_t format, std::uint32_t width);
std::uint32_t RowCount(std::uint32_t format, std::uint32_t height);

TConstLevel ConstLevelOf(const TTexture& texture, std::uint32_t level);
TMutableLevel MutableLevelOf(TTexture& texture, std::uint32_t level);

// Tight A8R8G8B8 copy of a level (pitch = width * 4); X8R8G8B8 comes out opaque.
std::vector<std::uint8_t> UnpackToArgb(const TConstLevel& src);

// Writes A8R8G8B8 texels (argbPitch bytes per row) into dst in dst's format.
// sourceHasAlpha false tells the DXT1 encoder that every texel is opaque.
void PackFromArgb(const std::uint8_t* argb, std::size_t argbPitch, bool sourceHasAlpha,
                  const TMutableLevel& dst);

// Converts src into dst (same width and height) without filtering.
void ConvertLevel(const TConstLevel& src, const TMutableLevel& dst);

// Every texel whose whole ARGB value equals key becomes 0x00000000.
void ApplyColourKey(std::vector<std::uint8_t>& argb, std::uint32_t key);

// True when texels of this format carry their own alpha.
bool FormatHasAlpha(std::uint32_t format);

}  // namespace pixwell::detail
