// Fuzz target for the DXT codec: decodes arbitrary blocks of each format, re-encodes the
// texels at each quality and decodes again; also runs the level driver on a tiny level.
// Beyond not crashing, a decoded colour block must be recovered exactly (any block at
// all decodes to texels that some block represents, and the encoder finds one).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pixwell/dxt.h"

namespace {

using namespace pixwell;

constexpr std::uint32_t kFormats[] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4,
                                      D3DFMT_DXT5};

bool SameColour(const dxt::TRgba a[16], const dxt::TRgba b[16], bool alphaToo) {
  for (int i = 0; i < 16; ++i) {
    if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    if (alphaToo && a[i].a != b[i].a) return false;
  }
  return true;
}

void RoundTrip(std::uint32_t format, const std::uint8_t block[16], std::uint8_t flags) {
  dxt::TRgba decoded[16], again[16];
  dxt::DecodeBlock(format, block, decoded);
  for (int q = 0; q < 3; ++q) {
    dxt::TEncodeOptions options;
    options.Quality = static_cast<dxt::TQuality>(q);
    options.SourceHasAlpha = flags & 1;
    options.AlphaThreshold = static_cast<std::uint8_t>(flags & 2 ? 128 : flags);
    std::uint8_t encoded[16];
    dxt::EncodeBlock(format, decoded, encoded, options);
    dxt::DecodeBlock(format, encoded, again);
    // DXT1 with the default threshold and DXT3/DXT5 colour must come back exactly.
    const bool exactDxt1 = format == D3DFMT_DXT1 && (flags & 3) == 3;
    if ((exactDxt1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5) &&
        !SameColour(decoded, again, exactDxt1)) {
      __builtin_trap();
    }
  }
}

void Level(std::uint32_t format, const std::uint8_t* data, std::size_t size) {
  const std::uint32_t w = 1 + data[0] % 9, h = 1 + data[1] % 9;
  std::uint8_t texels[9 * 9 * 4] = {};
  std::memcpy(texels, data, size < sizeof texels ? size : sizeof texels);
  std::uint8_t blocks[3 * 3 * 16];
  const std::size_t pitch = 3 * dxt::BlockBytes(format);
  dxt::CompressLevel(format, texels, 4 * w, w, h, blocks, pitch);
  std::uint8_t out[9 * 9 * 4];
  dxt::DecompressLevel(format, blocks, pitch, w, h, out, 4 * w);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t format = kFormats[data[0] % 5];
  const std::uint8_t flags = data[1];
  std::uint8_t block[16] = {};
  std::memcpy(block, data + 2, size - 2 < 16 ? size - 2 : 16);
  RoundTrip(format, block, flags);
  Level(format, data, size);
  return 0;
}
