// Alpha block encoders for DXT3 (explicit 4-bit) and DXT5 (interpolated).
#include <algorithm>
#include <cstdlib>

#include "dxt/dxt_palette.h"

namespace pixwell::dxt::detail {

void EncodeExplicitAlpha(const TRgba in[16], std::uint8_t* block) {
  for (int i = 0; i < 8; ++i) {
    const int lo = (in[2 * i].a + 8) / 17, hi = (in[2 * i + 1].a + 8) / 17;
    block[i] = static_cast<std::uint8_t>(lo | hi << 4);
  }
}

void EncodeInterpolatedAlpha(const TRgba in[16], const TEncodeOptions& /*options*/,
                             std::uint8_t* block) {
  int lo = 255, hi = 0;
  for (int i = 0; i < 16; ++i) {
    lo = std::min<int>(lo, in[i].a);
    hi = std::max<int>(hi, in[i].a);
  }
  int palette[8];
  AlphaPalette(hi, lo, palette);
  std::uint64_t selectors = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 0, bestError = 1 << 30;
    for (int s = 0; s < 8; ++s) {
      const int e = std::abs(palette[s] - in[i].a);
      if (e < bestError) {
        bestError = e;
        best = s;
      }
    }
    selectors |= static_cast<std::uint64_t>(best) << (3 * i);
  }
  block[0] = static_cast<std::uint8_t>(hi);
  block[1] = static_cast<std::uint8_t>(lo);
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<std::uint8_t>(selectors >> (8 * i));
}

}  // namespace pixwell::dxt::detail
