// Box filter for mip chains. Coordinates are scaled by the destination size so every
// overlap is a whole number: source texel j spans [j*d, (j+1)*d), destination texel i
// spans [i*s, (i+1)*s), and the weights of one destination texel sum to s.
#include "mipfilter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "convert.h"

namespace pixwell::detail {

namespace {

struct TTaps {
  std::uint32_t First = 0;
  std::uint32_t Count = 0;
  std::uint32_t Weight[3] = {0, 0, 0};
};

// Taps of every destination texel along one side of s source texels halved to d.
std::vector<TTaps> SideTaps(std::uint32_t s, std::uint32_t d) {
  std::vector<TTaps> taps(d);
  for (std::uint32_t i = 0; i < d; ++i) {
    const std::uint64_t lo = std::uint64_t{i} * s;
    const std::uint64_t hi = lo + s;
    TTaps& t = taps[i];
    t.First = static_cast<std::uint32_t>(lo / d);
    for (std::uint32_t j = t.First; j < s && std::uint64_t{j} * d < hi && t.Count < 3; ++j) {
      const std::uint64_t from = std::max<std::uint64_t>(lo, std::uint64_t{j} * d);
      const std::uint64_t to = std::min<std::uint64_t>(hi, std::uint64_t{j + 1} * d);
      t.Weight[t.Count++] = static_cast<std::uint32_t>(to - from);
    }
  }
  return taps;
}

void FilterTexel(const std::uint8_t* src, std::size_t srcPitch, const TTaps& tx, const TTaps& ty,
                 std::uint64_t total, std::uint8_t* out) {
  std::uint64_t sum[4] = {0, 0, 0, 0};
  for (std::uint32_t b = 0; b < ty.Count; ++b) {
    const std::uint8_t* row = src + (ty.First + b) * srcPitch;
    for (std::uint32_t a = 0; a < tx.Count; ++a) {
      const std::uint64_t w = std::uint64_t{tx.Weight[a]} * ty.Weight[b];
      const std::uint8_t* p = row + 4 * std::size_t{tx.First + a};
      for (int c = 0; c < 4; ++c) sum[c] += w * p[c];
    }
  }
  for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + total / 2) / total);
}

}  // namespace

void BoxHalve(const std::uint8_t* src, std::size_t srcPitch, std::uint32_t srcWidth,
              std::uint32_t srcHeight, std::uint8_t* dst, std::size_t dstPitch) {
  const std::uint32_t dw = std::max(1u, srcWidth / 2);
  const std::uint32_t dh = std::max(1u, srcHeight / 2);
  const std::vector<TTaps> tx = SideTaps(srcWidth, dw);
  const std::vector<TTaps> ty = SideTaps(srcHeight, dh);
  const std::uint64_t total = std::uint64_t{srcWidth} * srcHeight;
  for (std::uint32_t y = 0; y < dh; ++y) {
    std::uint8_t* row = dst + y * dstPitch;
    for (std::uint32_t x = 0; x < dw; ++x)
      FilterTexel(src, srcPitch, tx[x], ty[y], total, row + 4 * std::size_t{x});
  }
}

HRESULT FilterLevels(TTexture& texture, std::uint32_t srcLevel) {
  const std::uint32_t count = texture.GetLevelCount();
  if (srcLevel >= count) return PW_E_INVALIDCALL;
  const std::uint32_t format = texture.GetFormat();
  if (!IsCompressedFormat(format)) {
    // 32-bit levels are filtered in place, each from the one above.
    for (std::uint32_t k = srcLevel + 1; k < count; ++k) {
      const TConstLevel above = ConstLevelOf(texture, k - 1);
      const TMutableLevel level = MutableLevelOf(texture, k);
      BoxHalve(above.Bits, above.Pitch, above.Width, above.Height, level.Bits, level.Pitch);
      if (format == D3DFMT_X8R8G8B8) {
        for (std::uint32_t y = 0; y < level.Height; ++y)
          for (std::uint32_t x = 0; x < level.Width; ++x)
            level.Bits[y * level.Pitch + 4 * std::size_t{x} + 3] = 0xFF;
      }
    }
    return PW_OK;
  }
  // Compressed: filter the decoded texels, so no level inherits the error of the one
  // above it, and compress each result.
  TConstLevel above = ConstLevelOf(texture, srcLevel);
  std::vector<std::uint8_t> argb = UnpackToArgb(above);
  std::uint32_t w = above.Width, h = above.Height;
  for (std::uint32_t k = srcLevel + 1; k < count; ++k) {
    const TMutableLevel level = MutableLevelOf(texture, k);
    std::vector<std::uint8_t> next(std::size_t{level.Width} * 4 * level.Height);
    BoxHalve(argb.data(), std::size_t{w} * 4, w, h, next.data(), std::size_t{level.Width} * 4);
    PackFromArgb(next.data(), std::size_t{level.Width} * 4, true, level);
    argb = std::move(next);
    w = level.Width;
    h = level.Height;
  }
  return PW_OK;
}

}  // namespace pixwell::detail
