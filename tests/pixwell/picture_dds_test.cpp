// DDS: compressed files keep their blocks and levels as stored; WriteDds writes every
// level of a texture so that ReadDds gives the same levels back.
#include <gtest/gtest.h>

#include "picture_fixtures.h"
#include "pixwell/picture.h"

using namespace pixwell;
using namespace picturetest;

namespace {

// Little-endian 32-bit read. The top byte is cast to unsigned first, because shifting a promoted
// int by 24 could overflow.
std::uint32_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | bytes[offset + 1] << 8 |
         bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

TEST(PictureDds, CompressedFilesKeepTheirBlocksAndLevels) {
  struct TCase {
    const char* File;
    std::uint32_t Format, Width, Height;
    // File offset where the first level's data starts.
    std::size_t DataAt;
    std::vector<std::size_t> LevelSizes;
  };
  // 128 is the 4-byte signature plus the 124-byte header, and the DX10 file adds 20 more. 7x5 DXT1
  // is 2 by 2 blocks of 8 bytes, 32. 8x8 DXT5 is 4 blocks of 16, 64, and each smaller level is one
  // block of 16.
  const TCase cases[] = {
      {"im_dxt1.dds", D3DFMT_DXT1, 7, 5, 128, {32}},
      {"hand_dx10_bc1.dds", D3DFMT_DXT1, 7, 5, 148, {32}},  // DX10 header, BC1 sRGB
      {"im_dxt5_mips.dds", D3DFMT_DXT5, 8, 8, 128, {64, 16, 16, 16}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    const std::vector<std::uint8_t> bytes = ReadBytes(PicturePath(c.File));
    const TPictureResult read = ReadDds(bytes);
    ASSERT_TRUE(read) << read.Reason;
    EXPECT_EQ(read.Picture.Format, c.Format);
    EXPECT_EQ(read.Picture.Width, c.Width);
    EXPECT_EQ(read.Picture.Height, c.Height);
    ASSERT_EQ(read.Picture.Levels.size(), c.LevelSizes.size());
    std::size_t at = c.DataAt;
    for (std::size_t k = 0; k < c.LevelSizes.size(); ++k) {
      // Each level must equal the stored bytes at the running offset, so the reader keeps blocks
      // unchanged.
      const std::vector<std::uint8_t> stored(bytes.begin() + at,
                                             bytes.begin() + at + c.LevelSizes[k]);
      EXPECT_EQ(read.Picture.Levels[k], stored) << "level " << k;
      at += c.LevelSizes[k];
    }
    // The levels end exactly at the end of the file, leaving no byte unread.
    EXPECT_EQ(at, bytes.size());
  }
}

struct TDdsWriteFixture : ::testing::Test {
  Ref<TDevice> Device{TDevice::Create()};

  // A texture whose every level byte differs from its neighbours.
  Ref<TTexture> PatternTexture(std::uint32_t w, std::uint32_t h, std::uint32_t format) {
    Ref<TTexture> t;
    // Levels 0 asks for the full chain. If the create fails, t is empty and the guard in the loop
    // skips the filling.
    EXPECT_EQ(Device->CreateTexture(w, h, 0, 0, format, D3DPOOL_MANAGED, t.Put()), PW_OK);
    for (std::uint32_t k = 0; t && k < t->GetLevelCount(); ++k) {
      const std::size_t size = std::size_t{t->LevelPitch(k)} * t->LevelRows(k);
      for (std::size_t i = 0; i < size; ++i) {
        // i * 7 + k * 31 + 1 makes neighbouring bytes differ, and the same byte differ between
        // levels.
        t->LevelBits(k)[i] = static_cast<std::uint8_t>(i * 7 + k * 31 + 1);
      }
    }
    return t;
  }

  // Pitch times rows, padding included.
  static std::vector<std::uint8_t> LevelBytes(const TTexture& t, std::uint32_t k) {
    const std::uint8_t* bits = t.LevelBits(k);
    return {bits, bits + std::size_t{t.LevelPitch(k)} * t.LevelRows(k)};
  }
};

TEST_F(TDdsWriteFixture, ReadsBackEveryLevelUnchanged) {
  const std::uint32_t formats[] = {D3DFMT_DXT1, D3DFMT_DXT2,     D3DFMT_DXT3,    D3DFMT_DXT4,
                                   D3DFMT_DXT5, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8};
  for (std::uint32_t format : formats) {
    // 7x5 has partial blocks, 64x16 a longer chain, and 1x1 a single level.
    for (auto [w, h] : {std::pair{7u, 5u}, std::pair{64u, 16u}, std::pair{1u, 1u}}) {
      SCOPED_TRACE(testing::Message() << format << " " << w << "x" << h);
      Ref<TTexture> t = PatternTexture(w, h, format);
      ASSERT_TRUE(t);
      // WriteDds output goes straight into ReadDds with no file in between.
      const TPictureResult read = ReadDds(WriteDds(*t.Get()));
      ASSERT_TRUE(read) << read.Reason;
      EXPECT_EQ(read.Picture.Format, format);
      EXPECT_EQ(read.Picture.Width, w);
      EXPECT_EQ(read.Picture.Height, h);
      ASSERT_EQ(read.Picture.Levels.size(), t->GetLevelCount());
      for (std::uint32_t k = 0; k < t->GetLevelCount(); ++k) {
        std::vector<std::uint8_t> expected = LevelBytes(*t.Get(), k);
        // An X8R8G8B8 level reads back with 0xFF in each texel's fourth byte, whatever the pattern
        // wrote there.
        if (format == D3DFMT_X8R8G8B8) {
          for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 0xFF;
        }
        EXPECT_EQ(read.Picture.Levels[k], expected) << "level " << k;
      }
    }
  }
}

TEST_F(TDdsWriteFixture, HeaderCarriesFlagsMipCountAndPixelFormat) {
  struct TCase {
    std::uint32_t Format, Width, Height;
    std::uint32_t PfFlags, FourCC, AlphaMask, PitchOrSize, Caps;
  };
  // 256x64 DXT1 has a linear size of 64 by 16 blocks of 8 bytes, 8192. 8x8 DXT5 is 4 blocks of 16,
  // 64. 32-bit files hold the row pitch instead: 4 * 4 = 16 and 1 * 4 = 4.
  const TCase cases[] = {
      // 256 x 64: nine levels, mip-map caps, linear size of level 0.
      {D3DFMT_DXT1, 256, 64, 0x4, D3DFMT_DXT1, 0, 8192, 0x401008},
      {D3DFMT_DXT5, 8, 8, 0x4, D3DFMT_DXT5, 0, 64, 0x401008},
      {D3DFMT_A8R8G8B8, 4, 2, 0x41, 0, 0xFF000000, 16, 0x401008},
      {D3DFMT_X8R8G8B8, 1, 1, 0x40, 0, 0, 4, 0x1000},  // one level: no mip-map caps
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Format);
    Ref<TTexture> t = PatternTexture(c.Width, c.Height, c.Format);
    ASSERT_TRUE(t);
    const std::vector<std::uint8_t> file = WriteDds(*t.Get());
    ASSERT_GE(file.size(), 128u);
    // Offsets here are file offsets, 4 past the header's own offsets because of the signature.
    EXPECT_EQ(U32At(file, 0), MakeFourCC('D', 'D', 'S', ' '));
    EXPECT_EQ(U32At(file, 4), 124u);
    const bool compressed = c.FourCC != 0;
    // The flag word differs only in the bit that tells what field 20 holds: a linear size for
    // compressed files, a row pitch for the others.
    EXPECT_EQ(U32At(file, 8), 0x1007u | 0x20000u | (compressed ? 0x80000u : 0x8u));
    EXPECT_EQ(U32At(file, 12), c.Height);
    EXPECT_EQ(U32At(file, 16), c.Width);
    EXPECT_EQ(U32At(file, 20), c.PitchOrSize);
    EXPECT_EQ(U32At(file, 28), t->GetLevelCount());  // the mip count at header bytes 24-27
    EXPECT_EQ(U32At(file, 76), 32u);
    // Only A8R8G8B8 adds the 0x1 pixel-format flag, together with its alpha mask 0xFF000000.
    EXPECT_EQ(U32At(file, 80), c.PfFlags);
    EXPECT_EQ(U32At(file, 84), c.FourCC);
    if (!compressed) {
      // Uncompressed files describe 32-bit texels whose masks match the b, g, r, a byte layout of
      // the levels.
      EXPECT_EQ(U32At(file, 88), 32u);
      EXPECT_EQ(U32At(file, 92), 0x00FF0000u);
      EXPECT_EQ(U32At(file, 96), 0x0000FF00u);
      EXPECT_EQ(U32At(file, 100), 0x000000FFu);
      EXPECT_EQ(U32At(file, 104), c.AlphaMask);
    }
    // The caps of a chain differ from those of a single level, as the 1x1 case shows.
    EXPECT_EQ(U32At(file, 108), c.Caps);
  }
}

}  // namespace
