// The DXT decoder against hand-made blocks. Expected texels are worked out by hand from
// the rounding the decoder documents: 565 by bit replication, thirds (2a + b + 1) / 3,
// the three-colour half (a + b + 1) / 2, DXT5 alpha ((7-i) a0 + i a1 + 3) / 7 and
// ((5-i) a0 + i a1 + 2) / 5.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "pixwell/dxt.h"

namespace {

using pixwell::dxt::DecodeBlock;
using pixwell::dxt::TRgba;

struct TTexel {
  int r, g, b, a;
};

// Colour half of a block: endpoints and one selector per texel, texel 0 in the low bits.
void PutColour(std::uint8_t* p, std::uint16_t c0, std::uint16_t c1,
               const std::array<int, 16>& selectors) {
  p[0] = static_cast<std::uint8_t>(c0);
  p[1] = static_cast<std::uint8_t>(c0 >> 8);
  p[2] = static_cast<std::uint8_t>(c1);
  p[3] = static_cast<std::uint8_t>(c1 >> 8);
  std::uint32_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<std::uint32_t>(selectors[i]) << (2 * i);
  for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

constexpr std::array<int, 16> kCycle = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};

void ExpectTexel(const TRgba& got, const TTexel& want, int index) {
  EXPECT_EQ(got.r, want.r) << "texel " << index;
  EXPECT_EQ(got.g, want.g) << "texel " << index;
  EXPECT_EQ(got.b, want.b) << "texel " << index;
  EXPECT_EQ(got.a, want.a) << "texel " << index;
}

// r5 = 1 (8), g6 = 33 (134), b5 = 30 (247) against r5 = 0, g6 = 2 (8), b5 = 3 (24):
// the thirds land on both sides of .5, so truncation and rounding tell apart.
constexpr std::uint16_t kC0 = 1 << 11 | 33 << 5 | 30;
constexpr std::uint16_t kC1 = 0 << 11 | 2 << 5 | 3;
constexpr TTexel kE0{8, 134, 247, 255};
constexpr TTexel kE1{0, 8, 24, 255};
constexpr TTexel kThird{5, 92, 173, 255};     // (2*e0 + e1 + 1) / 3
constexpr TTexel kTwoThirds{3, 50, 98, 255};  // (e0 + 2*e1 + 1) / 3
constexpr TTexel kHalf{4, 71, 136, 255};      // (e0 + e1 + 1) / 2

TEST(DxtDecode, Dxt1FourColourBlock) {
  std::uint8_t block[8];
  PutColour(block, kC0, kC1, kCycle);
  TRgba out[16];
  DecodeBlock(pixwell::D3DFMT_DXT1, block, out);
  const TTexel want[4] = {kE0, kE1, kThird, kTwoThirds};
  for (int i = 0; i < 16; ++i) ExpectTexel(out[i], want[i % 4], i);
}

TEST(DxtDecode, Dxt1ThreeColourBlockHasTransparentBlack) {
  std::uint8_t block[8];
  PutColour(block, kC1, kC0, kCycle);  // c0 <= c1
  TRgba out[16];
  DecodeBlock(pixwell::D3DFMT_DXT1, block, out);
  const TTexel want[4] = {kE1, kE0, kHalf, {0, 0, 0, 0}};
  for (int i = 0; i < 16; ++i) ExpectTexel(out[i], want[i % 4], i);
}

TEST(DxtDecode, Dxt1EqualEndpointsAreThreeColour) {
  std::uint8_t block[8];
  PutColour(block, kC0, kC0, kCycle);
  TRgba out[16];
  DecodeBlock(pixwell::D3DFMT_DXT1, block, out);
  for (int i = 0; i < 16; ++i) {
    ExpectTexel(out[i], i % 4 == 3 ? TTexel{0, 0, 0, 0} : kE0, i);
  }
}

TEST(DxtDecode, Dxt3ExplicitAlphaAndAlwaysFourColours) {
  std::uint8_t block[16];
  for (int i = 0; i < 8; ++i) block[i] = static_cast<std::uint8_t>((2 * i) | (2 * i + 1) << 4);
  PutColour(block + 8, kC1, kC0, kCycle);  // c0 <= c1 still decodes four colours
  TRgba out[16];
  DecodeBlock(pixwell::D3DFMT_DXT3, block, out);
  const TTexel want[4] = {kE1, kE0, {3, 50, 98, 0}, {5, 92, 173, 0}};
  for (int i = 0; i < 16; ++i) {
    TTexel w = want[i % 4];
    w.a = 17 * i;  // 4 bits replicated
    ExpectTexel(out[i], w, i);
  }
}

std::array<int, 16> DecodeDxt5Alpha(int a0, int a1, const std::array<int, 16>& selectors) {
  std::uint8_t block[16] = {static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
  std::uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<std::uint64_t>(selectors[i]) << (3 * i);
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  PutColour(block + 8, kC0, kC1, kCycle);
  TRgba out[16];
  DecodeBlock(pixwell::D3DFMT_DXT5, block, out);
  std::array<int, 16> alpha{};
  for (int i = 0; i < 16; ++i) alpha[i] = out[i].a;
  return alpha;
}

TEST(DxtDecode, Dxt5EightAndSixValueAlpha) {
  // Selectors 0..7 twice; 3-bit fields straddle the byte boundaries.
  const std::array<int, 16> sel = {0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};
  // a0 = 200 > a1 = 10: (6*200 + 10 + 3) / 7 = 173, then 146, 119, 91, 64, 37.
  const std::array<int, 8> eight = {200, 10, 173, 146, 119, 91, 64, 37};
  // a0 = 10 <= a1 = 200: (4*10 + 200 + 2) / 5 = 48, then 86, 124, 162; then 0 and 255.
  const std::array<int, 8> six = {10, 200, 48, 86, 124, 162, 0, 255};
  const std::array<int, 16> gotEight = DecodeDxt5Alpha(200, 10, sel);
  const std::array<int, 16> gotSix = DecodeDxt5Alpha(10, 200, sel);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(gotEight[i], eight[sel[i]]) << "texel " << i;
    EXPECT_EQ(gotSix[i], six[sel[i]]) << "texel " << i;
  }
  // Equal endpoints take the six-value mode.
  EXPECT_EQ(DecodeDxt5Alpha(90, 90, sel)[6], 0);
  EXPECT_EQ(DecodeDxt5Alpha(90, 90, sel)[7], 255);
}

TEST(DxtDecode, PremultipliedFormatsDivideByAlpha) {
  // Colour entries 0: (8, 134, 247); alpha per texel from the explicit or interpolated block.
  struct TCase {
    int Alpha;
    TTexel Want;
  };
  // (c * 255 + a / 2) / a, capped at 255; alpha 0 keeps no colour.
  const TCase cases[] = {
      {255, {8, 134, 247, 255}},
      {136, {15, 251, 255, 136}},
      {0, {0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    std::uint8_t dxt2[16],
        dxt4[16] = {static_cast<std::uint8_t>(c.Alpha), static_cast<std::uint8_t>(c.Alpha)};
    for (int i = 0; i < 8; ++i) dxt2[i] = static_cast<std::uint8_t>((c.Alpha / 17) * 0x11);
    for (int i = 2; i < 8; ++i) dxt4[i] = 0;
    PutColour(dxt2 + 8, kC0, kC1, {});
    PutColour(dxt4 + 8, kC0, kC1, {});
    TRgba out[16];
    DecodeBlock(pixwell::D3DFMT_DXT2, dxt2, out);
    ExpectTexel(out[5], c.Want, 5);
    DecodeBlock(pixwell::D3DFMT_DXT4, dxt4, out);
    ExpectTexel(out[5], c.Want, 5);
  }
}

}  // namespace
