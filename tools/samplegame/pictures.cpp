// Synthetic pictures: patterns with edges, gradients, fine detail and alpha, so that the
// DXT encoders have real work and a faulty decoder shows.
#include <algorithm>
#include <cmath>

#include "tools/samplegame/samplegame.h"

namespace karvel::samplegame {

namespace {

struct TColour {
  // The channels are left unclamped while patterns add noise; Byte clamps them only when packing.
  double R = 0, G = 0, B = 0;
};

std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// A value in [0, 1) fixed by the seed and two coordinates.
double Random01(std::uint32_t seed, std::uint32_t a, std::uint32_t b) {
  // Dividing a 32-bit hash by 2^32 keeps the result below 1. The same seed and coordinates always
  // give the same value.
  return Hash(seed ^ Hash(a * 0x9E3779B9u ^ Hash(b + 0x632BE5ABu))) / 4294967296.0;
}

// Clamps to [0, 255], then rounds by adding 0.5 before truncating; for example, 254.6 becomes 255.
std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

std::uint32_t Pack(const TColour& c, double alpha) {
  // The packing order is alpha, red, green, blue, from high byte to low, which is TPicture's
  // 0xAARRGGBB.
  return static_cast<std::uint32_t>(Byte(alpha)) << 24 |
         static_cast<std::uint32_t>(Byte(c.R)) << 16 | static_cast<std::uint32_t>(Byte(c.G)) << 8 |
         Byte(c.B);
}

// Bilinear value noise over a grid of cells of the given size, in [0, 1).
double ValueNoise(std::uint32_t seed, double x, double y, double cell) {
  const double gx = x / cell, gy = y / cell;
  // Truncation works as floor here because the coordinates are never negative.
  const auto x0 = static_cast<std::uint32_t>(gx), y0 = static_cast<std::uint32_t>(gy);
  const double fx = gx - x0, fy = gy - y0;
  // The four corners are random values on the cell grid, blended by the fraction inside the cell.
  // Neighbouring cells share corner values, so the noise has no seams.
  const double top = Random01(seed, x0, y0) * (1 - fx) + Random01(seed, x0 + 1, y0) * fx;
  const double bottom = Random01(seed, x0, y0 + 1) * (1 - fx) + Random01(seed, x0 + 1, y0 + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

// At u = v = 0 this gives pure blue (0, 0, 255), and at u = v = 1 it gives (255, 255, 0).
TColour Gradient(double u, double v) { return {255 * u, 255 * v, 255 * (1 - (u + v) / 2)}; }

TColour Checker(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t seed) {
  // Squares are an eighth of the width, with a minimum of 1; a width of 32 gives 4-texel squares.
  const std::uint32_t cell = std::max(1u, w / 8);
  const bool dark = ((x / cell) + (y / cell)) % 2 == 1;
  // Adds jitter in [-8, 8) per texel so that the flat squares still vary.
  const double n = 16 * (Random01(seed, x, y) - 0.5);
  return dark ? TColour{40 + n, 60 + n, 140 + n} : TColour{210 + n, 185 + n, 60 + n};
}

TColour Circles(double u, double v) {
  // The distance reaches about 0.71 at the corners, so blue falls to about 75 there.
  const double d = std::hypot(u - 0.5, v - 0.5);
  const double ring = std::sin(d * 40);
  return {128 + 127 * ring, 128 + 127 * std::cos(d * 28), 255 * (1 - d)};
}

TColour Noise(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  // The weights sum to 1, so n stays in [0, 1): coarse cells of 8, finer cells of 3, and per-texel
  // grain.
  const double n = 0.6 * ValueNoise(seed, x, y, 8) + 0.3 * ValueNoise(seed + 1, x, y, 3) +
                   0.1 * Random01(seed + 2, x, y);
  return {90 + 140 * n, 75 + 120 * n, 50 + 80 * n};  // sand and dirt
}

// Lines of made-up glyphs on paper: 5x7 ink cells in 6x9 boxes, with word gaps.
TColour Glyphs(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  const TColour paper{232, 226, 208}, ink{28, 30, 44};
  const std::uint32_t gx = x / 6, gy = y / 9, cx = x % 6, cy = y % 9;
  // The sixth column and the first and last rows of each 6x9 box stay paper, which leaves 5x7 for
  // ink.
  if (cx >= 5 || cy < 1 || cy >= 8) return paper;
  // The seed and box coordinates fix this draw, so it blanks a whole box at once.
  if (Random01(seed, gx, gy * 977) < 0.18) return paper;  // a space between words
  // A different seed decides each ink texel on its own.
  const bool on = Random01(seed + 7, gx * 5 + cx, gy * 7 + cy) < 0.45;
  return on ? ink : paper;
}

TColour Bricks(std::uint32_t x, std::uint32_t y, std::uint32_t h, std::uint32_t seed) {
  // With h = 256, bricks are 32 by 64 texels. Odd rows shift by half a brick, and the row or
  // column where a coordinate is a multiple of the brick size is mortar.
  const std::uint32_t brickH = std::max(2u, h / 8), brickW = 2 * brickH;
  const std::uint32_t row = y / brickH;
  const std::uint32_t shifted = x + (row % 2) * (brickW / 2);
  const std::uint32_t column = shifted / brickW;
  const double grain = 20 * (Random01(seed, x, y) - 0.5);
  if (y % brickH == 0 || shifted % brickW == 0) return {168 + grain, 166 + grain, 158 + grain};
  // Tone depends only on the brick's column and row, so each brick has one shade plus grain.
  const double tone = 40 * (Random01(seed + 3, column, row) - 0.5);
  return {150 + tone + grain, 62 + tone / 2 + grain, 45 + grain};
}

double Alpha(TAlphaShape shape, double u, double v, const TColour& c) {
  const double d = std::hypot(u - 0.5, v - 0.5);
  switch (shape) {
    case asRamp:
      return 255 * u;
    case asCutout:
      // Alpha is 255 inside a disc of radius 0.45 and 0 outside.
      return d <= 0.45 ? 255 : 0;
    case asSoft:
      // Alpha falls linearly from 255 at the centre to 0 at a distance of 0.5, and stays 0 in the
      // corners.
      return 255 * std::clamp(1 - d / 0.5, 0.0, 1.0);
    case asInk:
      // Dark colours, with a channel mean below 100, are opaque; all others get alpha 48.
      return (c.R + c.G + c.B) / 3 < 100 ? 255 : 48;
    case asOpaque:
      break;
  }
  return 255;
}

TColour PatternColour(TPattern pattern, std::uint32_t x, std::uint32_t y, double u, double v,
                      const TPicture& p, std::uint32_t seed) {
  switch (pattern) {
    case ptGradient:
      return Gradient(u, v);
    case ptChecker:
      return Checker(x, y, p.Width, seed);
    case ptCircles:
      return Circles(u, v);
    case ptNoise:
      return Noise(x, y, seed);
    case ptGlyphs:
      return Glyphs(x, y, seed);
    case ptBricks:
      return Bricks(x, y, p.Height, seed);
  }
  // An out-of-range pattern gives black.
  return {};
}

}  // namespace

TPicture MakePicture(TPattern pattern, TAlphaShape alpha, std::uint32_t width, std::uint32_t height,
                     std::uint32_t seed) {
  TPicture p;
  p.Width = width;
  p.Height = height;
  p.Texels.resize(static_cast<std::size_t>(width) * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // A side of 1 uses 0.5 so there is no division by zero; its lone texel counts as the centre.
      const double u = width > 1 ? static_cast<double>(x) / (width - 1) : 0.5;
      const double v = height > 1 ? static_cast<double>(y) / (height - 1) : 0.5;
      const TColour c = PatternColour(pattern, x, y, u, v, p, seed);
      // Alpha is computed from the finished colour because asInk depends on it.
      p.Texels[static_cast<std::size_t>(y) * width + x] = Pack(c, Alpha(alpha, u, v, c));
    }
  }
  return p;
}

TPicture HalvePicture(const TPicture& picture) {
  TPicture half;
  // Odd sides lose their last row or column; for example, a width of 5 halves to 2, using only x =
  // 0 to 3. A 1x1 picture halves to an empty one.
  half.Width = picture.Width >> 1;
  half.Height = picture.Height >> 1;
  half.Texels.resize(static_cast<std::size_t>(half.Width) * half.Height);
  for (std::uint32_t y = 0; y < half.Height; ++y) {
    for (std::uint32_t x = 0; x < half.Width; ++x) {
      std::uint32_t word = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const auto channel = [&](std::uint32_t sx, std::uint32_t sy) {
          return (picture.At(sx, sy) >> shift) & 0xFFu;
        };
        const std::uint32_t sum = channel(2 * x, 2 * y) + channel(2 * x + 1, 2 * y) +
                                  channel(2 * x, 2 * y + 1) + channel(2 * x + 1, 2 * y + 1);
        // Adding 2 before dividing by 4 rounds to nearest; for example, 10, 11, 11 and 11 sum to
        // 43, and 45 / 4 gives 11.
        word |= ((sum + 2) / 4) << shift;
      }
      half.Texels[static_cast<std::size_t>(y) * half.Width + x] = word;
    }
  }
  return half;
}

}  // namespace karvel::samplegame
