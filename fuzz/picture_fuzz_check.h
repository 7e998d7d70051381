// Checks shared by the picture fuzz targets: what a reader promises about its result.
#pragma once

#include <algorithm>
#include <cstdlib>

#include "pixwell/picture.h"

namespace picturefuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// A failure has a reason and no texels; a success has sides within the limit and
// levels of the size its format demands.
inline void CheckResult(const pixwell::TPictureResult& result) {
  using namespace pixwell;
  if (!result) {
    Check(!result.Reason.empty());
    Check(result.Picture.Levels.empty());
    return;
  }
  const TPicture& p = result.Picture;
  Check(p.Width >= 1 && p.Width <= kMaxTextureSide && p.Height >= 1 && p.Height <= kMaxTextureSide);
  Check(!p.Levels.empty());
  const bool compressed = p.Format != D3DFMT_A8R8G8B8 && p.Format != D3DFMT_X8R8G8B8;
  for (std::size_t k = 0; k < p.Levels.size(); ++k) {
    const std::uint64_t w = std::max<std::uint64_t>(1, p.Width >> k);
    const std::uint64_t h = std::max<std::uint64_t>(1, p.Height >> k);
    const std::uint64_t block = p.Format == D3DFMT_DXT1 ? 8 : 16;
    const std::uint64_t size = compressed ? ((w + 3) / 4) * ((h + 3) / 4) * block : w * h * 4;
    Check(p.Levels[k].size() == size);
    if (p.Format == D3DFMT_X8R8G8B8) {
      // Opaque texels; the first megabyte is enough, and keeps huge pictures fast.
      const std::size_t end = std::min<std::size_t>(p.Levels[k].size(), 1 << 20);
      for (std::size_t i = 3; i < end; i += 4) Check(p.Levels[k][i] == 0xFF);
    }
  }
}

}  // namespace picturefuzz
