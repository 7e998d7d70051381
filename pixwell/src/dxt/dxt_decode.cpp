// Block decoders for DXT1 to DXT5. The rounding rules are fixed in dxt_palette.h.
#include "dxt/dxt_palette.h"

namespace pixwell::dxt {
namespace detail {

// Three-colour mode applies only when the caller allows it and c0 <= c1. In that mode, selector 3
// gets alpha 0.
void DecodeColour(const std::uint8_t* block, bool allowThreeColour, TRgba out[16]) {
  const std::uint16_t c0 = Read16(block), c1 = Read16(block + 2);
  const bool threeColour = allowThreeColour && c0 <= c1;
  TColour palette[4];
  ColourPalette(c0, c1, threeColour, palette);
  const std::uint32_t selectors = Read32(block + 4);
  for (int i = 0; i < 16; ++i) {
    const unsigned s = (selectors >> (2 * i)) & 3;
    const TColour& c = palette[s];
    out[i] = {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
              static_cast<std::uint8_t>(c.b),
              static_cast<std::uint8_t>(threeColour && s == 3 ? 0 : 255)};
  }
}

void DecodeExplicitAlpha(const std::uint8_t* block, TRgba out[16]) {
  for (int i = 0; i < 16; ++i) {
    // Each byte holds two texels, low nibble first. Multiplying by 17 spreads 0..15 over 0..255,
    // so 15 becomes 255 and 8 becomes 136.
    const int nibble = (block[i / 2] >> (4 * (i & 1))) & 15;
    out[i].a = static_cast<std::uint8_t>(nibble * 17);
  }
}

void DecodeInterpolatedAlpha(const std::uint8_t* block, TRgba out[16]) {
  int palette[8];
  AlphaPalette(block[0], block[1], palette);
  std::uint64_t selectors = 0;
  // Bytes 2 to 7 form a 48-bit little-endian field holding sixteen 3-bit selectors.
  for (int i = 0; i < 6; ++i) selectors |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) {
    out[i].a = static_cast<std::uint8_t>(palette[(selectors >> (3 * i)) & 7]);
  }
}

}  // namespace detail

namespace {

// Premultiplied colour back to straight colour, rounded to nearest; a zero alpha has no
// colour to recover and stays black.
void Unpremultiply(TRgba texels[16]) {
  for (int i = 0; i < 16; ++i) {
    TRgba& t = texels[i];
    if (t.a == 255) continue;
    if (t.a == 0) {
      t.r = t.g = t.b = 0;
      continue;
    }
    const auto un = [a = t.a](std::uint8_t c) {
      // Adding a/2 rounds to nearest. For example, c = 100 and a = 128 gives 25564 / 128 = 199. A
      // colour byte above alpha would exceed 255, so it is capped.
      const int v = (c * 255 + a / 2) / a;
      return static_cast<std::uint8_t>(v > 255 ? 255 : v);
    };
    t.r = un(t.r);
    t.g = un(t.g);
    t.b = un(t.b);
  }
}

}  // namespace

std::size_t BlockBytes(std::uint32_t format) {
  // Zero marks a format this decoder does not handle.
  return !detail::IsDxt(format) ? 0 : format == D3DFMT_DXT1 ? 8 : 16;
}

void DecodeBlock(std::uint32_t format, const std::uint8_t* block, TRgba out[16]) {
  using namespace detail;
  if (!IsDxt(format)) {
    for (int i = 0; i < 16; ++i) out[i] = {0, 0, 0, 0};
    return;
  }
  if (format == D3DFMT_DXT1) {
    DecodeColour(block, true, out);
    return;
  }
  // In the 16-byte formats, the first 8 bytes hold alpha and the colour half follows. It always
  // decodes in four-colour mode.
  DecodeColour(block + 8, false, out);
  if (HasExplicitAlpha(format)) {
    DecodeExplicitAlpha(block, out);
  } else {
    DecodeInterpolatedAlpha(block, out);
  }
  if (IsPremultiplied(format)) Unpremultiply(out);
}

}  // namespace pixwell::dxt
