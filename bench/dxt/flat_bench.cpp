// Flat areas and mip tails: blocks of one colour and 1 x 1 levels over many colours, each result
// decoded by Pixwell's decoder, beside the least error that decoder's rounding allows for a block
// of one colour.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench_codecs.h"

namespace dxtbench {
namespace {

// The 256 greys and 65,536 colours of a fixed pseudo-random sequence.
std::vector<TRgba> FlatColours() {
  // The greys come first so every grey level is covered. The fixed seed gives the same colours on
  // every run.
  std::vector<TRgba> colours;
  for (int v = 0; v < 256; ++v)
    colours.push_back({std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255});
  std::mt19937 random(20261212);
  for (int i = 0; i < 65536; ++i) {
    // The low three bytes of each draw become r, g and b.
    const auto x = static_cast<std::uint32_t>(random());
    colours.push_back({std::uint8_t(x), std::uint8_t(x >> 8), std::uint8_t(x >> 16), 255});
  }
  return colours;
}

// Widens a 5- or 6-bit endpoint to 8 bits by repeating its high bits. For example, 5-bit 21 gives
// 168 | 5 = 173, and 6-bit 33 gives 132 | 2 = 134.
int Expand(int p, int bits) { return bits == 5 ? (p << 3 | p >> 2) : (p << 2 | p >> 4); }

// Least error of one channel over every endpoint pair: [bits 5/6][three-colour half].
struct TBest {
  int Error[2][2][256];
  // For each channel value, tries every endpoint pair and keeps the least distance to the
  // interpolated entry, using the decoder's rounding. The four-colour case uses (2a + b + 1) / 3
  // and the three-colour case (a + b + 1) / 2. When p equals q the entry equals the endpoint, so
  // exact endpoint colours are covered too.
  TBest() {
    for (int g = 0; g < 2; ++g)
      for (int h = 0; h < 2; ++h)
        for (int v = 0; v < 256; ++v) {
          int best = 255;
          const int bits = g ? 6 : 5;
          for (int p = 0; p < (1 << bits); ++p)
            for (int q = 0; q < (1 << bits); ++q) {
              const int a = Expand(p, bits), b = Expand(q, bits);
              best = std::min(best, std::abs((h ? (a + b + 1) / 2 : (2 * a + b + 1) / 3) - v));
            }
          Error[g][h][v] = best;
        }
  }
  int Sum(const TRgba& c, bool half) const {
    // Red and blue use the 5-bit table, green the 6-bit one.
    const int r = Error[0][half][c.r], g = Error[1][half][c.g], b = Error[0][half][c.b];
    return r * r + g * g + b * b;
  }
};

double Rmse(double sum, std::size_t colours) {
  // Divides by 3 channels per colour, so the result is RMSE per channel.
  return std::sqrt(sum / (3.0 * static_cast<double>(colours)));
}

int SquaredError(const TRgba& a, const TRgba& b) {
  return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// Squared error of one flat block (texel 0 stands for all) or of a 1 x 1 level.
double FlatError(const TCodec& codec, const TRgba& c, bool dxt1, bool oneTexel) {
  std::uint8_t out[16];
  // Codecs with no one-texel call get a block filled with the colour.
  if (oneTexel && codec.EncodeOneTexel != nullptr) {
    codec.EncodeOneTexel(c, out, dxt1);
  } else {
    TRgba block[16];
    std::fill(block, block + 16, c);
    codec.Encode(block, out, dxt1, false);
  }
  TRgba decoded[16];
  pixwell::dxt::DecodeBlock(dxt1 ? pixwell::D3DFMT_DXT1 : pixwell::D3DFMT_DXT5, out, decoded);
  // A 1 x 1 level scores only texel 0; a flat block averages the squared error over all 16 texels.
  if (oneTexel) return SquaredError(decoded[0], c);
  double sum = 0;
  for (const TRgba& t : decoded) sum += SquaredError(t, c);
  return sum / 16.0;
}

}  // namespace

void RunFlatBench(const std::vector<TCodec>& codecs, const std::string& only) {
  const std::vector<TRgba> colours = FlatColours();
  std::printf("flat: %zu colours; RMSE per channel, decoded by Pixwell's decoder\n",
              colours.size());
  std::printf("%-22s %9s %9s %9s %9s\n", "codec", "DXT1 4x4", "DXT5 4x4", "DXT1 1x1", "DXT5 1x1");
  const TBest best;
  double optimum1 = 0, optimum5 = 0;
  for (const TRgba& c : colours) {
    // DXT1 may choose three-colour mode for each colour, so its bound takes the smaller error.
    // optimum5 counts only four-colour entries.
    optimum1 += std::min(best.Sum(c, false), best.Sum(c, true));
    optimum5 += best.Sum(c, false);
  }
  // A single colour's bound does not depend on block size, so the 1x1 columns repeat the 4x4
  // bounds.
  std::printf("%-22s %9.4f %9.4f %9.4f %9.4f\n", "least possible", Rmse(optimum1, colours.size()),
              Rmse(optimum5, colours.size()), Rmse(optimum1, colours.size()),
              Rmse(optimum5, colours.size()));
  for (const TCodec& codec : codecs) {
    if (!only.empty() && codec.Name.find(only) == std::string::npos) continue;
    double sum[4] = {0, 0, 0, 0};
    for (const TRgba& c : colours) {
      sum[0] += FlatError(codec, c, true, false);
      sum[1] += FlatError(codec, c, false, false);
      sum[2] += FlatError(codec, c, true, true);
      sum[3] += FlatError(codec, c, false, true);
    }
    std::printf("%-22s %9.4f %9.4f %9.4f %9.4f\n", codec.Name.c_str(), Rmse(sum[0], colours.size()),
                Rmse(sum[1], colours.size()), Rmse(sum[2], colours.size()),
                Rmse(sum[3], colours.size()));
    std::fflush(stdout);
  }
  std::printf(
      "1x1: a 1 x 1 level through the library's image call (Pixwell's level driver, squish's\n"
      "CompressImage); stb_dxt has none, so a block of the texel stands in.\n\n");
}

}  // namespace dxtbench
