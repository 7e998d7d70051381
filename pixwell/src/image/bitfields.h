// Pixels described by channel masks (BMP bit fields, DDS RGB pixel formats), turned into
// A8R8G8B8 texels (bytes b, g, r, a).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixwell {

struct TChannel {
  std::uint32_t Mask = 0;
  unsigned Shift = 0;
  unsigned Bits = 0;
};

struct TBitFields {
  TChannel R, G, B, A;
  bool HasAlpha = false;  // false: every texel gets alpha 0xFF
};

// Fills the channels from four masks; alphaMask 0 means no alpha. False when a mask is
// not one run of contiguous bits or reaches beyond bytesPerPixel bytes, or when the
// three colour masks are all 0.
bool MakeBitFields(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t alphaMask,
                   unsigned bytesPerPixel, TBitFields& out);

// A channel of n bits scaled to 8 bits with rounding: (v * 255 + m / 2) / m, m = 2^n - 1.
// For 5 bits this is (v * 255 + 15) / 31; both ends map exactly to 0 and 255, and an 8-bit
// channel is copied unchanged. A channel with no bits gives 0.
std::uint8_t ScaleChannel(std::uint32_t pixel, const TChannel& channel);

// Converts width pixels of bytesPerPixel (2, 3 or 4) little-endian bytes each.
void ConvertMaskedRow(const std::uint8_t* src, unsigned bytesPerPixel, std::uint32_t width,
                      const TBitFields& fields, std::uint8_t* dst);

}  // namespace pixwell
