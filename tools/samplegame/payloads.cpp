// Texture and other payloads in the layout the games' databases use.
#include <algorithm>

#include "pixwell/dxt.h"
#include "pixwell/engine.h"
#include "tools/samplegame/bytes.h"
#include "tools/samplegame/samplegame.h"

namespace karvel::samplegame {

namespace {

// Byte 0 stays zero, and the 32-bit format code occupies bytes 1 to 4.
constexpr std::size_t kFormatCodeAt = 1;
constexpr std::size_t kLevelCountAt = 25;  // not read by the games' tools; kept for realism
constexpr std::uint8_t kGapFill = 0xA5;    // gaps are never read: a reader that does shows it

bool IsDxt(std::uint32_t code) {
  return code == pixwell::D3DFMT_DXT1 || code == pixwell::D3DFMT_DXT2 ||
         code == pixwell::D3DFMT_DXT3 || code == pixwell::D3DFMT_DXT4 ||
         code == pixwell::D3DFMT_DXT5;
}

std::vector<std::uint8_t> TexelBytes(const TPicture& picture) {
  std::vector<std::uint8_t> bytes(picture.Texels.size() * 4);
  for (std::size_t i = 0; i < picture.Texels.size(); ++i) PutU32(bytes, 4 * i, picture.Texels[i]);
  return bytes;
}

// The level compressed with whole edge blocks, then cut to the payload's level size
// (smaller than the block grid where one side is below 4 texels).
std::vector<std::uint8_t> LevelBytes(std::uint32_t code, const TPicture& level) {
  // A8R8G8B8 levels are the texel words as they are, 4 bytes per texel.
  std::vector<std::uint8_t> texels = TexelBytes(level);
  if (!IsDxt(code)) return texels;
  // DXT1 uses 8 bytes per 4x4 block, and the other DXT formats use 16.
  const std::size_t block = code == pixwell::D3DFMT_DXT1 ? 8 : 16;
  // Rounds up to whole blocks, e.g. a width of 2 gives (2 + 3) / 4 = 1 block.
  const std::size_t blocksWide = std::max<std::size_t>(1, (level.Width + 3) / 4);
  const std::size_t blocksHigh = std::max<std::size_t>(1, (level.Height + 3) / 4);
  std::vector<std::uint8_t> blocks(blocksWide * blocksHigh * block);
  pixwell::dxt::TEncodeOptions options;
  options.Threads = 1;  // the same bytes on every machine
  // The source pitch is Width * 4 bytes per row of texels; the destination pitch is one row of
  // blocks.
  pixwell::dxt::CompressLevel(code, texels.data(), std::size_t{level.Width} * 4, level.Width,
                              level.Height, blocks.data(), blocksWide * block, options);
  // Example: an 8x2 DXT1 level compresses to a 2x1 grid of 16 bytes, but PayloadLevelSize is
  // max(8, 2 * 0 * 8) = 8, so the last 8 bytes are dropped.
  blocks.resize(PayloadLevelSize(code, level.Width, level.Height));
  return blocks;
}

}  // namespace

std::size_t PayloadLevelSize(std::uint32_t formatCode, std::uint32_t width, std::uint32_t height) {
  // Any code other than A8R8G8B8 is sized as DXT; a 64x128 DXT3 level is 16 * 32 * 16 = 8192
  // bytes.
  if (formatCode == pixwell::D3DFMT_A8R8G8B8) return std::size_t{width} * height * 4;
  const std::size_t block = formatCode == pixwell::D3DFMT_DXT1 ? 8 : 16;
  return std::max(block, std::size_t{width / 4} * (height / 4) * block);
}

std::uint32_t PayloadLevelCount(std::uint32_t width, std::uint32_t height) {
  std::uint32_t count = 0;
  while (count < 32 && (width >> count) >= 1 && (height >> count) >= 1) ++count;
  return count;
}

std::vector<std::uint8_t> BuildTexturePayload(std::uint32_t formatCode, const TPicture& picture) {
  if ((!IsDxt(formatCode) && formatCode != pixwell::D3DFMT_A8R8G8B8) || picture.Width == 0 ||
      picture.Height == 0) {
    return {};
  }
  // Header bytes that are not written below stay zero.
  std::vector<std::uint8_t> payload(kPayloadHeaderSize, 0);
  PutU32(payload, kFormatCodeAt, formatCode);
  PutU32(payload, kPayloadWidthAt, picture.Width);
  PutU32(payload, kPayloadHeightAt, picture.Height);
  PutU32(payload, kLevelCountAt, PayloadLevelCount(picture.Width, picture.Height));
  TPicture level = picture;
  for (std::uint32_t k = 0; k < PayloadLevelCount(picture.Width, picture.Height); ++k) {
    // Every level after the first is the box-filtered half of the one before, and the levels stop
    // before either side reaches zero.
    if (k > 0) level = HalvePicture(level);
    const std::vector<std::uint8_t> bytes = LevelBytes(formatCode, level);
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    // Each level, the last included, is followed by its gap.
    payload.insert(payload.end(), kLevelGap, kGapFill);
  }
  return payload;
}

std::vector<std::uint8_t> BuildOtherPayload(std::uint32_t formatCode, std::string_view body) {
  // Bytes 5 onward hold the body, and byte 0 stays zero.
  std::vector<std::uint8_t> payload(kFormatCodeAt + 4 + body.size(), 0);
  PutU32(payload, kFormatCodeAt, formatCode);
  std::transform(body.begin(), body.end(), payload.begin() + kFormatCodeAt + 4,
                 [](char c) { return static_cast<std::uint8_t>(c); });
  return payload;
}

}  // namespace karvel::samplegame
