// The DXT encoder: quality floors on real pictures, exact recovery of decoded blocks,
// byte-identical round trips, single colours, DXT1's transparent entry, premultiplied
// formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "pixwell/dxt_test_support.h"

namespace {

using namespace dxttest;
using pixwell::D3DFMT_DXT1;
using pixwell::D3DFMT_DXT2;
using pixwell::D3DFMT_DXT3;
using pixwell::D3DFMT_DXT4;
using pixwell::D3DFMT_DXT5;
using pixwell::dxt::DecodeBlock;
using pixwell::dxt::EncodeBlock;
using pixwell::dxt::TEncodeOptions;
using pixwell::dxt::TQuality;

TEncodeOptions Options(TQuality quality, bool hasAlpha = true) {
  TEncodeOptions o;
  o.Quality = quality;
  o.SourceHasAlpha = hasAlpha;
  return o;
}

struct TQualityResult {
  TError Rgb, Alpha;
  int WrongAlpha = 0;
};

// DXT1 with alpha: RGB over the opaque texels only, and the texels whose 1-bit alpha is
// wrong. Other formats: RGB and alpha over all texels.
TQualityResult Measure(const TPicture& pic, std::uint32_t format, const TEncodeOptions& o) {
  TQualityResult r;
  const bool punchThrough = format == D3DFMT_DXT1 && o.SourceHasAlpha;
  for (const TBlock& in : pic.Blocks) {
    TBlock src = in;
    if (format == D3DFMT_DXT1 && !o.SourceHasAlpha) {
      for (TRgba& t : src) t.a = 255;
    }
    std::uint8_t block[16];
    EncodeBlock(format, src.data(), block, o);
    TRgba out[16];
    DecodeBlock(format, block, out);
    for (int i = 0; i < 16; ++i) {
      if (punchThrough) {
        r.WrongAlpha += (src[i].a < 128) != (out[i].a < 128);
        if (src[i].a < 128) continue;
      }
      r.Rgb.Add(out[i].r, src[i].r);
      r.Rgb.Add(out[i].g, src[i].g);
      r.Rgb.Add(out[i].b, src[i].b);
      r.Alpha.Add(out[i].a, src[i].a);
    }
  }
  return r;
}

struct TFloor {
  const char* Picture;
  std::uint32_t Format;
  bool HasAlpha;
  double Rgb;    // dB, default quality
  double Alpha;  // dB, DXT5 only
};

// Measured values less about 0.3 dB; a fall below means a real loss of quality.
const TFloor kFloors[] = {
    {"crate-64.png", D3DFMT_DXT1, false, 38.8, 0},
    {"saturn-64.png", D3DFMT_DXT1, false, 43.2, 0},
    {"crate-64.png", D3DFMT_DXT5, true, 38.8, 0},
    {"saturn-64.png", D3DFMT_DXT5, true, 43.2, 0},
    {"sign-alpha-64.png", D3DFMT_DXT5, true, 40.3, 46.4},
    {"jupiter-alpha-64.png", D3DFMT_DXT5, true, 44.4, 47.6},
    {"sign-alpha-64.png", D3DFMT_DXT1, true, 40.6, 0},
    {"jupiter-alpha-64.png", D3DFMT_DXT1, true, 43.3, 0},
};

TEST(DxtEncode, QualityFloorsOnRealPictures) {
  for (const TFloor& f : kFloors) {
    SCOPED_TRACE(f.Picture);
    const TPicture pic = LoadPicture(f.Picture);
    ASSERT_FALSE(pic.Blocks.empty());
    double previous = 0;
    for (TQuality q : {pixwell::dxt::dqFast, pixwell::dxt::dqDefault, pixwell::dxt::dqHigh}) {
      const TQualityResult r = Measure(pic, f.Format, Options(q, f.HasAlpha));
      EXPECT_EQ(r.WrongAlpha, 0);
      if (q == pixwell::dxt::dqDefault) {
        EXPECT_GE(r.Rgb.Psnr(), f.Rgb);
        EXPECT_GE(r.Alpha.Psnr(), f.Alpha);
      }
      EXPECT_GE(r.Rgb.Psnr(), previous - 0.05) << "a higher quality setting did worse";
      previous = r.Rgb.Psnr();
    }
  }
}

constexpr TQuality kQualities[] = {pixwell::dxt::dqFast, pixwell::dxt::dqDefault,
                                   pixwell::dxt::dqHigh};

// Blocks of the kinds that trip encoders: few colours, gradients, one colour, noise,
// transparent texels; alpha of every kind.
TBlock RandomBlock(std::mt19937& rng, int kind) {
  const auto byte = [&] { return static_cast<std::uint8_t>(rng() & 255); };
  TRgba palette[4];
  for (TRgba& p : palette) p = {byte(), byte(), byte(), rng() % 2 ? std::uint8_t{255} : byte()};
  const int base = byte(), spread = 1 + static_cast<int>(rng() % 64);
  TBlock b;
  for (int i = 0; i < 16; ++i) {
    TRgba& t = b[i];
    switch (kind % 6) {
      case 0:
        t = palette[rng() % 2];
        break;
      case 1:
        t = palette[rng() % 4];
        break;
      case 2:
        t = palette[0];
        break;
      case 3:
        t = {byte(), byte(), byte(), byte()};
        break;
      case 4: {
        const auto v = static_cast<std::uint8_t>((base + i * spread / 16) & 255);
        t = {v, static_cast<std::uint8_t>(v / 2), static_cast<std::uint8_t>(255 - v),
             rng() % 4 ? std::uint8_t{255} : byte()};
        break;
      }
      default:
        t = {static_cast<std::uint8_t>((base + rng() % spread) & 255),
             static_cast<std::uint8_t>((base + rng() % spread) & 255),
             static_cast<std::uint8_t>((base * 3 + rng() % spread) & 255), byte()};
    }
  }
  return b;
}

std::vector<TBlock> RoundTripBlocks() {
  std::vector<TBlock> blocks;
  for (const char* name : {"crate-64.png", "sign-alpha-64.png", "jupiter-alpha-64.png"}) {
    const TPicture pic = LoadPicture(name);
    blocks.insert(blocks.end(), pic.Blocks.begin(), pic.Blocks.end());
  }
  std::mt19937 rng(20240601);
  for (int i = 0; i < 3000; ++i) blocks.push_back(RandomBlock(rng, i));
  return blocks;
}

// A modder who imports an unedited export must lose nothing: encoding a decoded block
// gives the same bytes. DXT2 and DXT4 are left out: dividing by alpha loses the colour of
// texels with alpha 0 and of colours above their alpha, so they can only come close.
TEST(DxtEncode, ReencodingADecodedBlockGivesTheSameBytes) {
  const std::vector<TBlock> blocks = RoundTripBlocks();
  for (std::uint32_t format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
    for (TQuality q : kQualities) {
      int different = 0;
      for (const TBlock& in : blocks) {
        std::uint8_t first[16], second[16];
        TRgba decoded[16];
        EncodeBlock(format, in.data(), first, Options(q));
        DecodeBlock(format, first, decoded);
        EncodeBlock(format, decoded, second, Options(q));
        different += std::memcmp(first, second, pixwell::dxt::BlockBytes(format)) != 0;
      }
      EXPECT_EQ(different, 0) << "format " << static_cast<char>(format >> 24) << " quality "
                              << static_cast<int>(q);
    }
  }
}

// Any block at all, not only our own output: its decoded colours are found again exactly
// (DXT5 alpha blocks whose endpoints are both unused are the exception; they only come
// from other encoders).
TEST(DxtEncode, DecodedColourBlocksAreRecoveredExactly) {
  std::mt19937 rng(77);
  for (std::uint32_t format : {D3DFMT_DXT1, D3DFMT_DXT3}) {
    const std::size_t off = format == D3DFMT_DXT1 ? 0 : 8;
    for (int n = 0; n < 20000; ++n) {
      std::uint8_t block[16];
      for (std::uint8_t& x : block) x = static_cast<std::uint8_t>(rng());
      if (n % 3 == 1) block[off + 2] = block[off], block[off + 3] = block[off + 1];
      if (n % 5 == 2) {  // interpolated entries only: neither endpoint in sight
        for (int i = 4; i < 8; ++i)
          block[off + i] = static_cast<std::uint8_t>(0xAA | (rng() & 0x55));
      }
      TRgba decoded[16], again[16];
      std::uint8_t encoded[16];
      DecodeBlock(format, block, decoded);
      EncodeBlock(format, decoded, encoded, Options(pixwell::dxt::dqFast));
      DecodeBlock(format, encoded, again);
      ASSERT_EQ(std::memcmp(decoded, again, sizeof decoded), 0) << "block " << n;
    }
  }
}

TEST(DxtEncode, SingleColoursAreWithinOneStep) {
  for (std::uint32_t format : {D3DFMT_DXT1, D3DFMT_DXT5}) {
    for (int v = 0; v < 256; ++v) {
      for (const TRgba colour :
           {TRgba{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255},
            TRgba{std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v * 7 & 255), 255}}) {
        TBlock in;
        in.fill(colour);
        std::uint8_t block[16];
        TRgba out[16];
        EncodeBlock(format, in.data(), block);
        DecodeBlock(format, block, out);
        for (const TRgba& t : out) {
          ASSERT_LE(std::abs(t.r - colour.r), 1) << v;
          ASSERT_LE(std::abs(t.g - colour.g), 1) << v;
          ASSERT_LE(std::abs(t.b - colour.b), 1) << v;
          ASSERT_EQ(t.a, 255);
        }
      }
    }
  }
}

// The least error one channel of a single-colour block can have in the decoder's own
// rounding, found by trying every endpoint pair: four-colour entries (including the
// endpoints), or DXT1's three-colour half.
int BestChannelError(int value, int bits, bool half) {
  const auto expand = [bits](int p) { return bits == 5 ? (p << 3 | p >> 2) : (p << 2 | p >> 4); };
  int best = 255;
  for (int p = 0; p < (1 << bits); ++p) {
    for (int q = 0; q < (1 << bits); ++q) {
      const int a = expand(p), b = expand(q);
      const int entry = half ? (a + b + 1) / 2 : (2 * a + b + 1) / 3;
      best = std::min(best, std::abs(entry - value));
    }
  }
  return best;
}

// A block of one colour (and a 1 x 1 level, which the driver pads to one) comes out as
// close as the format allows: the colour block's error is the least any endpoints give,
// with DXT1 choosing the better of its two modes.
TEST(DxtEncode, SingleColoursAreAsCloseAsTheDecoderAllows) {
  int best[2][2][256];  // [6 bits][half][value]
  for (int g = 0; g < 2; ++g)
    for (int h = 0; h < 2; ++h)
      for (int v = 0; v < 256; ++v) best[g][h][v] = BestChannelError(v, g ? 6 : 5, h);
  std::vector<TRgba> colours;
  for (int v = 0; v < 256; ++v) {
    const auto u = [](int x) { return static_cast<std::uint8_t>(x & 255); };
    colours.push_back({u(v), u(v), u(v), 255});
    colours.push_back({u(v), u(255 - v), u(v * 7), 255});
    colours.push_back({u(v * 3), u(v), u(v * 11 + 5), 255});
    colours.push_back({u(v * 13 + 1), u(v * 5 + 3), u(v), 255});
  }
  for (std::uint32_t format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
    for (const TRgba& c : colours) {
      const auto sum = [&](bool half) {
        const int r = best[0][half][c.r], g = best[1][half][c.g], b = best[0][half][c.b];
        return r * r + g * g + b * b;
      };
      const int optimum = format == D3DFMT_DXT1 ? std::min(sum(false), sum(true)) : sum(false);
      const std::uint8_t argb[4] = {c.b, c.g, c.r, c.a};
      std::uint8_t block[16];
      pixwell::dxt::CompressLevel(format, argb, 4, 1, 1, block, 16);
      TRgba out[16];
      DecodeBlock(format, block, out);
      for (const TRgba& t : out) {
        const int error =
            (t.r - c.r) * (t.r - c.r) + (t.g - c.g) * (t.g - c.g) + (t.b - c.b) * (t.b - c.b);
        ASSERT_EQ(error, optimum) << "format " << format << " colour " << int(c.r) << ' '
                                  << int(c.g) << ' ' << int(c.b);
      }
    }
  }
}

TEST(DxtEncode, Dxt1TransparentEntryFollowsThresholdAndSourceAlpha) {
  TBlock in;
  for (int i = 0; i < 16; ++i) {
    in[i] = {static_cast<std::uint8_t>(16 * i), 100, 200, static_cast<std::uint8_t>(17 * i)};
  }
  struct TCase {
    bool HasAlpha;
    std::uint8_t Threshold;
  };
  for (const TCase c : {TCase{true, 128}, TCase{true, 1}, TCase{true, 255}, TCase{false, 128}}) {
    for (TQuality q : kQualities) {
      TEncodeOptions o = Options(q, c.HasAlpha);
      o.AlphaThreshold = c.Threshold;
      std::uint8_t block[8];
      TRgba out[16];
      EncodeBlock(D3DFMT_DXT1, in.data(), block, o);
      DecodeBlock(D3DFMT_DXT1, block, out);
      for (int i = 0; i < 16; ++i) {
        const bool transparent = c.HasAlpha && in[i].a < c.Threshold;
        EXPECT_EQ(out[i].a, transparent ? 0 : 255) << "texel " << i;
      }
    }
  }
}

TEST(DxtEncode, PremultipliedFormatsKeepStraightColour) {
  // Translucent texels come back within the colour block's error scaled up by the
  // division; 160 is not a 4-bit alpha, so DXT2 must premultiply by the alpha it stores.
  TBlock in;
  for (int i = 0; i < 16; ++i) {
    in[i] = {200, 100, 40, static_cast<std::uint8_t>(i < 8 ? 255 : 160)};
  }
  for (std::uint32_t format : {D3DFMT_DXT2, D3DFMT_DXT4}) {
    std::uint8_t block[16];
    TRgba out[16];
    EncodeBlock(format, in.data(), block);
    DecodeBlock(format, block, out);
    for (int i = 0; i < 16; ++i) {
      EXPECT_LE(std::abs(out[i].r - in[i].r), 5) << i;
      EXPECT_LE(std::abs(out[i].g - in[i].g), 5) << i;
      EXPECT_LE(std::abs(out[i].b - in[i].b), 5) << i;
      EXPECT_LE(std::abs(out[i].a - in[i].a), format == D3DFMT_DXT2 ? 8 : 1) << i;
    }
  }
}

}  // namespace
