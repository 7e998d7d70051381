// Shared by the DXT tests: the committed pictures as 4x4 blocks, and error sums.
#pragma once

#include <stb/stb_image.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pixwell/dxt.h"

namespace dxttest {

using pixwell::dxt::TRgba;
using TBlock = std::array<TRgba, 16>;

// A picture is held both as rows of texels and as whole 4 x 4 blocks, for tests that want either
// form.
struct TPicture {
  int Width = 0, Height = 0;
  std::vector<TRgba> Texels;  // row by row
  std::vector<TBlock> Blocks;
};

inline TPicture LoadPicture(const std::string& name) {
  TPicture pic;
  const std::string path = std::string(KARVEL_TEST_DATA) + "/pixwell/dxt/" + name;
  int channels = 0;
  // Asking for 4 channels gives RGBA whatever the file holds; on failure the picture stays empty,
  // and callers test for that.
  unsigned char* px = stbi_load(path.c_str(), &pic.Width, &pic.Height, &channels, 4);
  if (!px) return pic;
  for (int i = 0; i < pic.Width * pic.Height; ++i) {
    pic.Texels.push_back({px[4 * i], px[4 * i + 1], px[4 * i + 2], px[4 * i + 3]});
  }
  stbi_image_free(px);
  // Only whole blocks are kept; a trailing strip under four texels is dropped, so a width of 66
  // gives 16 blocks per row.
  for (int by = 0; by < pic.Height / 4; ++by) {
    for (int bx = 0; bx < pic.Width / 4; ++bx) {
      TBlock b;
      for (int i = 0; i < 16; ++i) b[i] = pic.Texels[(by * 4 + i / 4) * pic.Width + bx * 4 + i % 4];
      pic.Blocks.push_back(b);
    }
  }
  return pic;
}

struct TError {
  double Sum = 0, Count = 0;
  void Add(int a, int b) {
    Sum += double(a - b) * (a - b);
    Count += 1;
  }
  // Zero error reports 99 dB instead of dividing by zero; Count 3 with Sum 3 gives 10
  // log10(65025), about 48.1 dB.
  double Psnr() const { return Sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * Count / Sum); }
};

}  // namespace dxttest
