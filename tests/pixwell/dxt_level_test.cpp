// The level driver: A8R8G8B8 byte order, padding of edge blocks by repetition, levels
// smaller than a block, pitches, and threads that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pixwell/dxt_test_support.h"

namespace {

using namespace dxttest;
using pixwell::dxt::BlockBytes;
using pixwell::dxt::CompressLevel;
using pixwell::dxt::DecompressLevel;
using pixwell::dxt::EncodeBlock;
using pixwell::dxt::TEncodeOptions;

// Every level test loops over all five DXT variants, so each format's block size and encoding take
// the same paths.
constexpr std::uint32_t kFormats[] = {pixwell::D3DFMT_DXT1, pixwell::D3DFMT_DXT2,
                                      pixwell::D3DFMT_DXT3, pixwell::D3DFMT_DXT4,
                                      pixwell::D3DFMT_DXT5};

// A8R8G8B8 level, bytes b, g, r, a, with pitch bytes per row.
std::vector<std::uint8_t> Level(std::uint32_t w, std::uint32_t h, std::size_t pitch,
                                unsigned seed) {
  // Bytes past 4 * w in each row keep 0xEE, so a reader that ignored the pitch would pick up
  // non-picture data.
  std::vector<std::uint8_t> level(pitch * h, 0xEE);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &level[y * pitch + 4 * x];
      p[0] = static_cast<std::uint8_t>(x * 37 + y * 11 + seed);
      p[1] = static_cast<std::uint8_t>(x * 5 + y * 73 + seed * 3);
      p[2] = static_cast<std::uint8_t>(x * 91 + y * 7);
      // Alpha is 255 unless (x + y) is a multiple of 3, then x * 40: for example, (0,0) gives 0
      // and (3,0) gives 120, so transparent and translucent texels both occur.
      p[3] = static_cast<std::uint8_t>((x + y) % 3 ? 255 : x * 40);
    }
  }
  return level;
}

// Block count per side, rounded up and never below one: 1 gives 1, 5 gives 2, 8 gives 2, and 0
// also gives 1.
std::uint32_t Blocks(std::uint32_t texels) { return texels < 4 ? 1 : (texels + 3) / 4; }

TEST(DxtLevel, EdgeBlocksArePaddedByRepeatingTheLastRowAndColumn) {
  struct TSize {
    std::uint32_t W, H;
  };
  // Sizes cover a level smaller than a block, a whole-block height with a narrow width, and
  // partial blocks on both sides.
  for (const TSize size : {TSize{1, 1}, TSize{2, 8}, TSize{5, 3}, TSize{9, 6}}) {
    for (std::uint32_t format : kFormats) {
      SCOPED_TRACE(testing::Message()
                   << size.W << "x" << size.H << " " << static_cast<char>(format >> 24));
      const std::size_t pitch = 4 * size.W + 8;  // rows padded: pitch is honoured
      const std::vector<std::uint8_t> src = Level(size.W, size.H, pitch, size.W);
      // Three slack bytes end each block row; they must keep 0xCD, which shows CompressLevel
      // honours dstPitch and stops at the last block.
      const std::size_t bytes = BlockBytes(format), dstPitch = Blocks(size.W) * bytes + 3;
      std::vector<std::uint8_t> dst(dstPitch * Blocks(size.H), 0xCD);
      CompressLevel(format, src.data(), pitch, size.W, size.H, dst.data(), dstPitch);
      for (std::uint32_t by = 0; by < Blocks(size.H); ++by) {
        for (std::uint32_t bx = 0; bx < Blocks(size.W); ++bx) {
          TRgba texels[16];
          for (std::uint32_t i = 0; i < 16; ++i) {
            // Clamping repeats the last column and row: for W = 5 and bx = 1, x runs 4, 5, 6, 7
            // and all four read column 4.
            const std::uint32_t x = std::min(bx * 4 + i % 4, size.W - 1);
            const std::uint32_t y = std::min(by * 4 + i / 4, size.H - 1);
            const std::uint8_t* p = &src[y * pitch + 4 * x];
            // Source bytes b, g, r, a are reordered into TRgba's r, g, b, a.
            texels[i] = {p[2], p[1], p[0], p[3]};
          }
          std::uint8_t want[16];
          // The expected block comes from EncodeBlock with default options, so the driver must
          // match per-block encoding byte for byte.
          EncodeBlock(format, texels, want);
          EXPECT_EQ(std::memcmp(&dst[by * dstPitch + bx * bytes], want, bytes), 0)
              << "block " << bx << "," << by;
        }
        EXPECT_EQ(dst[by * dstPitch + dstPitch - 1], 0xCD) << "wrote past the blocks";
      }
    }
  }
}

TEST(DxtLevel, DecompressWritesTheLevelOnlyInBgraOrder) {
  for (std::uint32_t format : kFormats) {
    const std::uint32_t w = 5, h = 3;
    const std::size_t pitch = 4 * w;
    const std::vector<std::uint8_t> src = Level(w, h, pitch, 1);
    // A 5 x 3 level is two blocks wide and one block row high, so the compressed data is exactly
    // one row of two blocks.
    const std::size_t bytes = BlockBytes(format), blockPitch = 2 * bytes;
    std::vector<std::uint8_t> blocks(blockPitch);
    CompressLevel(format, src.data(), pitch, w, h, blocks.data(), blockPitch);
    const std::size_t outPitch = 4 * w + 4;
    // Four bytes of row slack and 16 bytes after the last row stay 0x5A and must be left
    // untouched.
    std::vector<std::uint8_t> out(outPitch * h + 16, 0x5A);
    DecompressLevel(format, blocks.data(), blockPitch, w, h, out.data(), outPitch);
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        TRgba decoded[16];
        // With h = 3 every texel lies in block row 0; x / 4 picks the block and y * 4 + x % 4 the
        // texel inside it.
        pixwell::dxt::DecodeBlock(format, &blocks[(x / 4) * bytes], decoded);
        const TRgba& t = decoded[y * 4 + x % 4];
        const std::uint8_t* p = &out[y * outPitch + 4 * x];
        EXPECT_EQ(p[0], t.b);
        EXPECT_EQ(p[1], t.g);
        EXPECT_EQ(p[2], t.r);
        EXPECT_EQ(p[3], t.a);
      }
      for (std::size_t k = 4 * w; k < outPitch; ++k) ASSERT_EQ(out[y * outPitch + k], 0x5A);
    }
    for (std::size_t k = outPitch * h; k < out.size(); ++k) ASSERT_EQ(out[k], 0x5A);
  }
}

TEST(DxtLevel, ThreadsGiveTheSameBytesAsOneThread) {
  // Large enough to be split over threads; built from the committed pictures.
  const TPicture a = LoadPicture("crate-64.png"), b = LoadPicture("sign-alpha-64.png");
  ASSERT_FALSE(a.Texels.empty());
  ASSERT_FALSE(b.Texels.empty());
  // 256 x 260 texels is 64 x 65 blocks.
  const std::uint32_t w = 256, h = 260;  // a partial block row at the bottom
  std::vector<std::uint8_t> src(4 * w * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Alternating 64 x 64 tiles of the two pictures; the index assumes both pictures are 64
      // texels wide.
      const TRgba& t = ((x / 64 + y / 64) % 2 ? a : b).Texels[(y % 64) * 64 + x % 64];
      std::uint8_t* p = &src[4 * (y * w + x)];
      p[0] = t.b, p[1] = t.g, p[2] = t.r, p[3] = t.a;
    }
  }
  for (std::uint32_t format : {pixwell::D3DFMT_DXT1, pixwell::D3DFMT_DXT5}) {
    // The pitch has no slack, so the vectors below compare only block bytes.
    const std::size_t pitch = Blocks(w) * BlockBytes(format);
    std::vector<std::uint8_t> reference(pitch * Blocks(h));
    TEncodeOptions one;
    one.Threads = 1;
    CompressLevel(format, src.data(), 4 * w, w, h, reference.data(), pitch, one);
    // Besides 0, the thread counts 2, 3 and 7 each leave a remainder when the 65 block rows are
    // split among them.
    for (unsigned threads : {0u, 2u, 3u, 7u}) {
      TEncodeOptions many;
      many.Threads = threads;
      std::vector<std::uint8_t> dst(reference.size());
      CompressLevel(format, src.data(), 4 * w, w, h, dst.data(), pitch, many);
      EXPECT_EQ(dst, reference) << threads << " threads";
    }
  }
}

}  // namespace
