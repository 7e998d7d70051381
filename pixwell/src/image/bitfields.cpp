/*
 * Turns colour masks into shift-and-width channel descriptions, then uses them to unpack
 * little-endian pixels of 2 to 4 bytes into four texel bytes ordered blue, green, red, alpha.
 * MakeBitFields must succeed before ConvertMaskedRow gets its result. MakeChannel describes each
 * channel from its mask, and ScaleChannel stretches each channel's value to the full 0 to 255
 * range.
 */
#include "image/bitfields.h"

#include <bit>

namespace pixwell {

namespace {

bool MakeChannel(std::uint32_t mask, unsigned bytesPerPixel, TChannel& out) {
  out = {};
  if (mask == 0) return true;
  // A mask with bits above the pixel's width, such as 0x10000 for 2-byte pixels, is refused;
  // 4-byte pixels skip the test because shifting a 32-bit value by 32 is undefined.
  if (bytesPerPixel < 4 && (mask >> (8 * bytesPerPixel)) != 0) return false;
  const auto shift = static_cast<unsigned>(std::countr_zero(mask));
  const std::uint32_t run = mask >> shift;
  // The shifted run starts at bit 0, and adding one to an all-ones run clears it: 0x0F0 gives run
  // 0xF, and 0xF & 0x10 is 0, while 0x0B0 gives 0xB & 0xC, which is not.
  if ((run & (run + 1)) != 0) return false;  // a gap between set bits
  out = {mask, shift, static_cast<unsigned>(std::popcount(run))};
  return true;
}

std::uint32_t LoadPixel(const std::uint8_t* p, unsigned bytesPerPixel) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < bytesPerPixel; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

bool MakeBitFields(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t alphaMask,
                   unsigned bytesPerPixel, TBitFields& out) {
  out = {};
  if ((r | g | b) == 0) return false;  // no colour at all: a broken header
  if (!MakeChannel(r, bytesPerPixel, out.R) || !MakeChannel(g, bytesPerPixel, out.G) ||
      !MakeChannel(b, bytesPerPixel, out.B) || !MakeChannel(alphaMask, bytesPerPixel, out.A)) {
    return false;
  }
  out.HasAlpha = alphaMask != 0;
  return true;
}

std::uint8_t ScaleChannel(std::uint32_t pixel, const TChannel& channel) {
  if (channel.Bits == 0) return 0;
  // Held in 64 bits so that v * 255 below cannot overflow for a channel up to 32 bits wide.
  const std::uint64_t v = (pixel & channel.Mask) >> channel.Shift;
  if (channel.Bits == 8) return static_cast<std::uint8_t>(v);
  const std::uint64_t max = (std::uint64_t{1} << channel.Bits) - 1;
  return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

void ConvertMaskedRow(const std::uint8_t* src, unsigned bytesPerPixel, std::uint32_t width,
                      const TBitFields& fields, std::uint8_t* dst) {
  for (std::uint32_t x = 0; x < width; ++x, src += bytesPerPixel, dst += 4) {
    const std::uint32_t v = LoadPixel(src, bytesPerPixel);
    dst[0] = ScaleChannel(v, fields.B);
    dst[1] = ScaleChannel(v, fields.G);
    dst[2] = ScaleChannel(v, fields.R);
    dst[3] = fields.HasAlpha ? ScaleChannel(v, fields.A) : std::uint8_t{0xFF};
  }
}

}  // namespace pixwell
