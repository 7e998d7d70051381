// Shared by the DXT decoder and encoder: the one definition of how endpoints expand into
// palettes. The encoder scores candidates against exactly these palettes, so the two can
// never drift apart.
//
// Decoder rounding (the encoder optimises for exactly this):
// - 565 colours expand to 8 bits by bit replication: r8 = r5 << 3 | r5 >> 2,
//   g8 = g6 << 2 | g6 >> 4.
// - Four-colour blocks: entry 2 = (2*c0 + c1 + 1) / 3 and entry 3 = (c0 + 2*c1 + 1) / 3 per
//   channel on the expanded 8-bit values, i.e. the exact third rounded to nearest.
// - DXT1 three-colour blocks (c0 <= c1): entry 2 = (c0 + c1 + 1) / 2, entry 3 is transparent
//   black. DXT2 to DXT5 colour blocks are always four-colour.
// - DXT5 alpha: a0 > a1 gives eight values ((7-i)*a0 + i*a1 + 3) / 7; otherwise six values
//   ((5-i)*a0 + i*a1 + 2) / 5 followed by 0 and 255.
// - DXT3 alpha: 4 bits replicated, a8 = a4 * 17.
#pragma once

#include <array>
#include <cstdint>

#include "pixwell/dxt.h"

namespace pixwell::dxt::detail {

struct TColour {
  int r, g, b;
};

constexpr TColour Expand565(std::uint16_t c) {
  const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

constexpr int Third(int a, int b) { return (2 * a + b + 1) / 3; }
constexpr int Half(int a, int b) { return (a + b + 1) / 2; }

// Palette of a colour block. threeColour selects the DXT1 mode with the transparent entry.
inline void ColourPalette(std::uint16_t c0, std::uint16_t c1, bool threeColour, TColour out[4]) {
  const TColour a = Expand565(c0), b = Expand565(c1);
  out[0] = a;
  out[1] = b;
  if (threeColour) {
    out[2] = {Half(a.r, b.r), Half(a.g, b.g), Half(a.b, b.b)};
    out[3] = {0, 0, 0};
  } else {
    out[2] = {Third(a.r, b.r), Third(a.g, b.g), Third(a.b, b.b)};
    out[3] = {Third(b.r, a.r), Third(b.g, a.g), Third(b.b, a.b)};
  }
}

inline void AlphaPalette(int a0, int a1, int out[8]) {
  out[0] = a0;
  out[1] = a1;
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) out[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (int i = 1; i < 5; ++i) out[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    out[6] = 0;
    out[7] = 255;
  }
}

inline std::uint16_t Read16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void Write16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Write32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline bool IsDxt(std::uint32_t format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
         format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}
inline bool IsPremultiplied(std::uint32_t format) {
  return format == D3DFMT_DXT2 || format == D3DFMT_DXT4;
}
inline bool HasExplicitAlpha(std::uint32_t format) {
  return format == D3DFMT_DXT2 || format == D3DFMT_DXT3;
}

// Colour and alpha halves of the block codecs (the encoders live in their own files).
void DecodeColour(const std::uint8_t* block, bool allowThreeColour, TRgba out[16]);
void DecodeExplicitAlpha(const std::uint8_t* block, TRgba out[16]);
void DecodeInterpolatedAlpha(const std::uint8_t* block, TRgba out[16]);

void EncodeColour(const TRgba in[16], bool dxt1, const TEncodeOptions& options,
                  std::uint8_t* block);
void EncodeExplicitAlpha(const TRgba in[16], std::uint8_t* block);
void EncodeInterpolatedAlpha(const TRgba in[16], const TEncodeOptions& options,
                             std::uint8_t* block);

}  // namespace pixwell::dxt::detail
