// Pixwell's DXT (BC1-BC3) codec. Block functions are pure: one 4x4 block in, one block
// out. Texels are RGBA8 in memory order r, g, b, a (16 texels, row by row).
// The level driver works on A8R8G8B8 images (32-bit words 0xAARRGGBB, little-endian
// bytes b, g, r, a) and may use several threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixwell/engine.h"

namespace pixwell::dxt {

struct TRgba {
  std::uint8_t r, g, b, a;
};

enum TQuality { dqFast, dqDefault, dqHigh };

struct TEncodeOptions {
  TQuality Quality = dqDefault;
  // DXT1: texels with alpha below this become the transparent entry of a three-colour
  // block, but only when the source has alpha at all.
  std::uint8_t AlphaThreshold = 128;
  bool SourceHasAlpha = true;
  unsigned Threads = 0;  // level driver: 0 = as many as the machine has
};

// Block sizes in bytes: 8 for DXT1, 16 for DXT2 to DXT5.
PIXWELL_API std::size_t BlockBytes(std::uint32_t format);

// Block decoders and encoders. format is one of D3DFMT_DXT1 .. D3DFMT_DXT5.
// DXT2 and DXT4 hold premultiplied colour: the encoder multiplies by alpha, the
// decoder divides.
PIXWELL_API void DecodeBlock(std::uint32_t format, const std::uint8_t* block, TRgba out[16]);
PIXWELL_API void EncodeBlock(std::uint32_t format, const TRgba in[16], std::uint8_t* block,
                 const TEncodeOptions& options = {});

// Level driver. src: A8R8G8B8 texels, srcPitch bytes per row. dst: block rows of
// BlockBytes * max(1, ceil(w/4)) bytes, dstPitch bytes apart. Edge blocks of levels
// smaller than 4 texels are padded by repeating the last row and column.
PIXWELL_API void CompressLevel(std::uint32_t format, const std::uint8_t* src, std::size_t srcPitch,
                   std::uint32_t width, std::uint32_t height, std::uint8_t* dst,
                   std::size_t dstPitch, const TEncodeOptions& options = {});
PIXWELL_API void DecompressLevel(std::uint32_t format, const std::uint8_t* src, std::size_t srcPitch,
                     std::uint32_t width, std::uint32_t height, std::uint8_t* dst,
                     std::size_t dstPitch);

}  // namespace pixwell::dxt
