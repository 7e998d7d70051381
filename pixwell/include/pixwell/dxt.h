// Pixwell's DXT (BC1-BC3) codec. Block functions are pure: one 4x4 block in, one block
// out, no state, safe to call from any thread. Texels are RGBA8 in memory order r, g, b, a
// (16 texels, row by row).
// The level driver works on A8R8G8B8 images (32-bit words 0xAARRGGBB, little-endian
// bytes b, g, r, a) and may use several threads.
//
// Decoding follows the usual BC1-BC3 rules (the rounding is fixed in
// src/dxt/dxt_palette.h); only DXT1 has the three-colour mode with a transparent entry,
// DXT2 to DXT5 always decode four colours. The encoder is deterministic and re-encoding
// decoded texels gives back the same block, so an unedited export imports unchanged
// (DXT2 and DXT4 excepted where dividing by alpha lost colour).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixwell/engine.h"

namespace pixwell::dxt {

struct TRgba {
  std::uint8_t r, g, b, a;
};

// dqDefault: about libsquish ClusterFit's quality at ten times its speed; dqFast trades
// some quality for twice that speed; dqHigh searches all splits and is slow.
enum TQuality { dqFast, dqDefault, dqHigh };

struct TEncodeOptions {
  TQuality Quality = dqDefault;
  // DXT1: texels with alpha below this become the transparent entry of a three-colour
  // block, but only when the source has alpha at all.
  std::uint8_t AlphaThreshold = 128;
  bool SourceHasAlpha = true;
  unsigned Threads = 0;  // level driver: 0 = as many as the machine has
};

// Block sizes in bytes: 8 for DXT1, 16 for DXT2 to DXT5, 0 for any other format.
PIXWELL_API std::size_t BlockBytes(std::uint32_t format);

// Block decoders and encoders. format is one of D3DFMT_DXT1 .. D3DFMT_DXT5; for any other
// value DecodeBlock gives transparent black and EncodeBlock writes nothing.
// DXT2 and DXT4 hold premultiplied colour: the encoder multiplies by alpha, the
// decoder divides.
PIXWELL_API void DecodeBlock(std::uint32_t format, const std::uint8_t* block, TRgba out[16]);
PIXWELL_API void EncodeBlock(std::uint32_t format, const TRgba in[16], std::uint8_t* block,
                             const TEncodeOptions& options = {});

// Level driver. src: A8R8G8B8 texels, srcPitch bytes per row. dst: block rows of
// BlockBytes * max(1, ceil(w/4)) bytes, dstPitch bytes apart (max(1, ceil(h/4)) rows).
// Edge blocks, and levels smaller than 4 texels, are padded by repeating the last row and
// column. The result does not depend on the number of threads. A zero side or a format
// that is not DXT does nothing.
PIXWELL_API void CompressLevel(std::uint32_t format, const std::uint8_t* src, std::size_t srcPitch,
                               std::uint32_t width, std::uint32_t height, std::uint8_t* dst,
                               std::size_t dstPitch, const TEncodeOptions& options = {});
// The reverse: writes exactly width x height texels of dst (dstPitch bytes per row).
PIXWELL_API void DecompressLevel(std::uint32_t format, const std::uint8_t* src,
                                 std::size_t srcPitch, std::uint32_t width, std::uint32_t height,
                                 std::uint8_t* dst, std::size_t dstPitch);

}  // namespace pixwell::dxt
