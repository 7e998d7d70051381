// Format conversion between the levels of textures: equal formats copy rows, everything
// else goes through A8R8G8B8 texels, decompressing and compressing with the DXT codec.
#include "convert.h"

#include <algorithm>
#include <cstring>

#include "pixwell/dxt.h"

namespace pixwell::detail {

namespace {

void ForceOpaque(std::uint8_t* bits, std::size_t pitch, std::uint32_t width, std::uint32_t height) {
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* row = bits + y * pitch;
    for (std::uint32_t x = 0; x < width; ++x) row[4 * x + 3] = 0xFF;
  }
}

// Copies RowCount rows of RowBytes each, so DXT levels move whole block rows: a 5x5 level copies 2
// rows of 2 blocks; dst must have src's format and size, with its own pitch.
void CopyRows(const TConstLevel& src, const TMutableLevel& dst) {
  const std::size_t bytes = RowBytes(src.Format, src.Width);
  const std::uint32_t rows = RowCount(src.Format, src.Height);
  for (std::uint32_t r = 0; r < rows; ++r)
    std::memcpy(dst.Bits + r * dst.Pitch, src.Bits + r * src.Pitch, bytes);
}

}  // namespace

// Every format but X8R8G8B8 counts as having alpha, DXT1 included.
bool FormatHasAlpha(std::uint32_t format) { return format != D3DFMT_X8R8G8B8; }

// Widths are rounded up to whole 4-texel blocks for DXT, at least one block: width 5 gives 2
// blocks, width 0 gives 1.
std::size_t RowBytes(std::uint32_t format, std::uint32_t width) {
  if (IsCompressedFormat(format))
    return std::max<std::size_t>(1, (std::size_t{width} + 3) / 4) * dxt::BlockBytes(format);
  return std::size_t{width} * 4;
}

// Block rows likewise: height 5 gives 2 rows, heights 0 to 4 give 1.
std::uint32_t RowCount(std::uint32_t format, std::uint32_t height) {
  return IsCompressedFormat(format) ? std::max(1u, (height + 3) / 4) : height;
}

// The view borrows the texture's memory, so it stays valid only while the texture and that level
// do.
TConstLevel ConstLevelOf(const TTexture& texture, std::uint32_t level) {
  D3DSURFACE_DESC desc;
  texture.GetLevelDesc(level, &desc);
  return {desc.Format, desc.Width, desc.Height, texture.LevelPitch(level),
          texture.LevelBits(level)};
}

TMutableLevel MutableLevelOf(TTexture& texture, std::uint32_t level) {
  D3DSURFACE_DESC desc;
  texture.GetLevelDesc(level, &desc);
  return {desc.Format, desc.Width, desc.Height, texture.LevelPitch(level),
          texture.LevelBits(level)};
}

// The result is tight (pitch width * 4) even when the level's own pitch is larger, which is why
// rows are copied one by one rather than in one block.
std::vector<std::uint8_t> UnpackToArgb(const TConstLevel& src) {
  const std::size_t pitch = std::size_t{src.Width} * 4;
  std::vector<std::uint8_t> argb(pitch * src.Height);
  if (IsCompressedFormat(src.Format)) {
    dxt::DecompressLevel(src.Format, src.Bits, src.Pitch, src.Width, src.Height, argb.data(),
                         pitch);
    return argb;
  }
  for (std::uint32_t y = 0; y < src.Height; ++y)
    std::memcpy(argb.data() + y * pitch, src.Bits + y * src.Pitch, pitch);
  if (src.Format == D3DFMT_X8R8G8B8) ForceOpaque(argb.data(), pitch, src.Width, src.Height);
  return argb;
}

// Compressed destinations go through the DXT encoder; 32-bit ones get a row copy from argbPitch
// into dst.Pitch.
void PackFromArgb(const std::uint8_t* argb, std::size_t argbPitch, bool sourceHasAlpha,
                  const TMutableLevel& dst) {
  if (IsCompressedFormat(dst.Format)) {
    dxt::TEncodeOptions options;
    options.SourceHasAlpha = sourceHasAlpha;
    dxt::CompressLevel(dst.Format, argb, argbPitch, dst.Width, dst.Height, dst.Bits, dst.Pitch,
                       options);
    return;
  }
  const std::size_t bytes = std::size_t{dst.Width} * 4;
  for (std::uint32_t y = 0; y < dst.Height; ++y)
    std::memcpy(dst.Bits + y * dst.Pitch, argb + y * argbPitch, bytes);
  // X8R8G8B8 ignores its top byte; keeping it 0xFF makes every reader see opaque texels.
  if (dst.Format == D3DFMT_X8R8G8B8) ForceOpaque(dst.Bits, dst.Pitch, dst.Width, dst.Height);
}

// The cases are tried in order: equal formats, then both 32-bit, then an A8R8G8B8 source, and only
// last an unpack to a temporary A8R8G8B8 level, the one case that allocates.
void ConvertLevel(const TConstLevel& src, const TMutableLevel& dst) {
  if (src.Format == dst.Format) {
    CopyRows(src, dst);
    return;
  }
  const bool compressed = IsCompressedFormat(src.Format) || IsCompressedFormat(dst.Format);
  if (!compressed) {
    // Between the two 32-bit formats a row copy plus opaque alpha is enough.
    CopyRows(src, dst);
    if (src.Format == D3DFMT_X8R8G8B8 || dst.Format == D3DFMT_X8R8G8B8)
      ForceOpaque(dst.Bits, dst.Pitch, dst.Width, dst.Height);
    return;
  }
  if (src.Format == D3DFMT_A8R8G8B8) {
    // Already the encoder's input: compress straight from the level, not from a copy as
    // large as the level itself.
    PackFromArgb(src.Bits, src.Pitch, true, dst);
    return;
  }
  const std::vector<std::uint8_t> argb = UnpackToArgb(src);
  // An X8R8G8B8 source passes false here, so the encoder may treat every texel as opaque.
  PackFromArgb(argb.data(), std::size_t{src.Width} * 4, FormatHasAlpha(src.Format), dst);
}

// Texels are rebuilt from bytes b, g, r, a, so key 0xFFFF00FF matches b=FF, g=00, r=FF, a=FF; the
// i + 3 bound stops before a partial trailing texel.
void ApplyColourKey(std::vector<std::uint8_t>& argb, std::uint32_t key) {
  for (std::size_t i = 0; i + 3 < argb.size(); i += 4) {
    const std::uint32_t texel = std::uint32_t{argb[i]} | std::uint32_t{argb[i + 1]} << 8 |
                                std::uint32_t{argb[i + 2]} << 16 | std::uint32_t{argb[i + 3]} << 24;
    if (texel == key) std::memset(&argb[i], 0, 4);
  }
}

}  // namespace pixwell::detail
