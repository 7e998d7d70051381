// The seven exports: filtering, level conversion, loading from memory and files, the
// colour key and saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "pixwell/pixwell.h"
#include "texture/testpictures.h"

using namespace pixwell;

namespace {

// Packs four channels into 0xAARRGGBB, the order Texels reads back on a little-endian host, so
// Argb(255, 0, 0, 58) is 0xFF00003A.
std::uint32_t Argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

// Most helpers take a level index k. Texels and Bytes read level memory directly through
// LevelBits, while SetTexels writes through a lock.
struct TExportsTest : karvel::test::TScratchTest {
  // Each TEST_F builds a new fixture, so each test gets its own device and the textures made from
  // it.
  Ref<TDevice> Device{TDevice::Create()};

  // Every texture uses usage 0 and the managed pool. A failed create is only an EXPECT failure, so
  // the caller gets an empty Ref and must not assume a texture came back.
  Ref<TTexture> Make(std::uint32_t w, std::uint32_t h, std::uint32_t levels, std::uint32_t format) {
    Ref<TTexture> t;
    EXPECT_EQ(BD3DXCreateTexture(Device.Get(), w, h, levels, 0, format, D3DPOOL_MANAGED, t.Put()),
              PW_OK);
    return t;
  }
  // The returned Ref holds the surface for as long as the caller keeps it.
  Ref<TSurface> Level(TTexture* t, std::uint32_t k) {
    Ref<TSurface> s;
    EXPECT_EQ(t->GetSurfaceLevel(k, s.Put()), PW_OK);
    return s;
  }
  // Texels of a 32-bit level as 0xAARRGGBB, row by row.
  static std::vector<std::uint32_t> Texels(TTexture* t, std::uint32_t k) {
    // Width and height come from the level's description. Each row starts at LevelBits plus y
    // times LevelPitch, so any padding past 4 * width bytes is skipped. The bits are read without
    // a lock.
    D3DSURFACE_DESC d;
    t->GetLevelDesc(k, &d);
    std::vector<std::uint32_t> out;
    for (std::uint32_t y = 0; y < d.Height; ++y)
      for (std::uint32_t x = 0; x < d.Width; ++x) {
        std::uint32_t v;
        // memcpy reads the stored bytes b, g, r, a as one word without alignment or aliasing
        // concerns.
        std::memcpy(&v, t->LevelBits(k) + y * t->LevelPitch(k) + 4 * x, 4);
        out.push_back(v);
      }
    return out;
  }
  // Locks the whole level (no rectangle) and copies 4 * width bytes per row at the locked pitch,
  // so texels must hold width * height values. An ASSERT failure returns from this helper only,
  // not from the calling test.
  static void SetTexels(TTexture* t, std::uint32_t k, const std::vector<std::uint32_t>& texels) {
    D3DSURFACE_DESC d;
    t->GetLevelDesc(k, &d);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRect(k, &locked, nullptr, 0), PW_OK);
    for (std::uint32_t y = 0; y < d.Height; ++y)
      std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * d.Width],
                  4 * d.Width);
    ASSERT_EQ(t->UnlockRect(k), PW_OK);
  }
  // Decodes any level into a new A8R8G8B8 texture of one level.
  std::vector<std::uint32_t> Decoded(TTexture* t, std::uint32_t k) {
    D3DSURFACE_DESC d;
    t->GetLevelDesc(k, &d);
    // The target has exactly the source level's size and one level, because level copies refuse
    // differing sizes.
    Ref<TTexture> argb = Make(d.Width, d.Height, 1, D3DFMT_A8R8G8B8);
    // With no rectangles and no filter the whole level is converted as it is. This is how
    // compressed levels are decoded for comparison.
    EXPECT_EQ(BD3DXLoadSurfaceFromSurface(Level(argb.Get(), 0).Get(), nullptr, nullptr,
                                          Level(t, k).Get(), nullptr, nullptr, D3DX_FILTER_NONE, 0),
              PW_OK);
    return Texels(argb.Get(), 0);
  }
  // Raw bytes of level k, padding included: pitch times LevelRows, which counts block rows for DXT
  // formats.
  static std::vector<std::uint8_t> Bytes(TTexture* t, std::uint32_t k) {
    return {t->LevelBits(k), t->LevelBits(k) + std::size_t{t->LevelPitch(k)} * t->LevelRows(k)};
  }
};

// Largest difference over the four channels of two images.
int MaxChannelError(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  // Compares each channel at shifts 0, 8, 16 and 24. b must have at least as many texels as a,
  // since only a's size bounds the loop. An empty a gives 0.
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                       static_cast<int>((b[i] >> shift) & 0xFF)));
  return worst;
}

TEST_F(TExportsTest, BoxFilterWeighsOddSidesByCoverage) {
  // Blue = 10x + 50y; alpha 0 in the last column. 5x3 -> 2x1 takes columns with weights
  // (2, 2, 1) and (1, 2, 2), all three rows equally: blue 58 and 82, then 70 at 1x1,
  // which is the mean of the whole picture.
  Ref<TTexture> t = Make(5, 3, D3DX_DEFAULT, D3DFMT_A8R8G8B8);
  std::vector<std::uint32_t> top;
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 5; ++x)
      top.push_back(Argb(x == 4 ? 0 : 255, 0, 0, static_cast<std::uint8_t>(10 * x + 50 * y)));
  SetTexels(t.Get(), 0, top);
  // Source level D3DX_DEFAULT filters down from level 0. Alpha follows the same weights: texel 1
  // of level 1 is (255 + 2*255 + 2*0) / 5 = 153, and level 2 has 12 of 15 opaque texels, giving
  // 204. Colour is not weighted by alpha, since blue 82 counts the transparent column at full
  // weight.
  ASSERT_EQ(BD3DXFilterTexture(t.Get(), nullptr, D3DX_DEFAULT, D3DX_DEFAULT), PW_OK);
  EXPECT_EQ(Texels(t.Get(), 1),
            (std::vector<std::uint32_t>{Argb(255, 0, 0, 58), Argb(153, 0, 0, 82)}));
  EXPECT_EQ(Texels(t.Get(), 2), (std::vector<std::uint32_t>{Argb(204, 0, 0, 70)}));
}

TEST_F(TExportsTest, BoxFilterHalvesOnlyTheSideThatIsNotYetOne) {
  // A 1x4 level gives the chain 1x4, 1x2, 1x1, so only the height halves.
  Ref<TTexture> t = Make(1, 4, D3DX_DEFAULT, D3DFMT_X8R8G8B8);
  SetTexels(t.Get(), 0,
            {Argb(0, 0, 0, 0), Argb(0, 40, 0, 0), Argb(0, 80, 0, 0), Argb(0, 120, 0, 0)});
  // Source level 0 fills levels 1 and 2: (0 + 40) / 2 = 20 and (80 + 120) / 2 = 100, then (20 +
  // 100) / 2 = 60.
  ASSERT_EQ(BD3DXFilterTexture(t.Get(), nullptr, 0, D3DX_DEFAULT), PW_OK);
  // X8R8G8B8 levels come out opaque whatever the top byte above them held.
  EXPECT_EQ(Texels(t.Get(), 1),
            (std::vector<std::uint32_t>{Argb(255, 20, 0, 0), Argb(255, 100, 0, 0)}));
  EXPECT_EQ(Texels(t.Get(), 2), (std::vector<std::uint32_t>{Argb(255, 60, 0, 0)}));
  // From a lower source level only the levels below it change.
  SetTexels(t.Get(), 1, {Argb(0, 10, 0, 0), Argb(0, 30, 0, 0)});
  // Filtering from level 1 makes level 2 equal to (10 + 30) / 2 = 20.
  ASSERT_EQ(BD3DXFilterTexture(t.Get(), nullptr, 1, D3DX_DEFAULT), PW_OK);
  // Level 0 keeps even its zero top byte, so it is neither made opaque nor rewritten.
  EXPECT_EQ(Texels(t.Get(), 0)[3], Argb(0, 120, 0, 0));
  EXPECT_EQ(Texels(t.Get(), 2), (std::vector<std::uint32_t>{Argb(255, 20, 0, 0)}));
  // A three-level chain has no level 3, so the call fails.
  EXPECT_NE(BD3DXFilterTexture(t.Get(), nullptr, 3, D3DX_DEFAULT), PW_OK);
}

TEST_F(TExportsTest, FilterOfACompressedTextureRecompressesEveryLevel) {
  // The full 16x8 chain is 16x8, 8x4, 4x2, 2x1 and 1x1.
  Ref<TTexture> t = Make(16, 8, D3DX_DEFAULT, D3DFMT_DXT5);
  std::vector<std::uint32_t> flat(16 * 8, Argb(128, 255, 0, 0));
  const RECT whole{0, 0, 16, 8};
  // Source pitch 16 * 4 is one row of 32-bit texels. The whole rectangle is given because
  // compressed levels refuse parts.
  ASSERT_EQ(
      BD3DXLoadSurfaceFromMemory(Level(t.Get(), 0).Get(), nullptr, &whole, flat.data(),
                                 D3DFMT_A8R8G8B8, 16 * 4, nullptr, &whole, D3DX_FILTER_NONE, 0),
      PW_OK);
  // Every lower level is written in DXT5 again and must decode to within 2 per channel of the flat
  // colour.
  ASSERT_EQ(BD3DXFilterTexture(t.Get(), nullptr, D3DX_DEFAULT, D3DX_DEFAULT), PW_OK);
  for (std::uint32_t k = 1; k < t->GetLevelCount(); ++k) {
    // Level 0 is skipped; only the filtered levels are checked.
    const std::vector<std::uint32_t> level = Decoded(t.Get(), k);
    EXPECT_LE(
        MaxChannelError(level, std::vector<std::uint32_t>(level.size(), Argb(128, 255, 0, 0))), 2)
        << "level " << k;
  }
}

TEST_F(TExportsTest, ConversionRoundTrips) {
  std::vector<std::uint32_t> picture;
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 16; ++x)
      // Colour along x only, so each block's colours lie on a line; alpha along y.
      picture.push_back(Argb(static_cast<std::uint8_t>(255 - 8 * y),
                             static_cast<std::uint8_t>(16 * x),
                             static_cast<std::uint8_t>(240 - 16 * x), 100));
  Ref<TTexture> argb = Make(16, 16, 1, D3DFMT_A8R8G8B8);
  SetTexels(argb.Get(), 0, picture);
  // Each DXT format goes from 32-bit to DXT and must decode within 12 per channel. The DXT1 copy
  // below is only checked to succeed.
  for (std::uint32_t format : {D3DFMT_DXT3, D3DFMT_DXT5}) {
    Ref<TTexture> dxt = Make(16, 16, 1, format);
    ASSERT_EQ(BD3DXLoadSurfaceFromSurface(Level(dxt.Get(), 0).Get(), nullptr, nullptr,
                                          Level(argb.Get(), 0).Get(), nullptr, nullptr,
                                          D3DX_FILTER_NONE, 0),
              PW_OK);
    EXPECT_LE(MaxChannelError(Decoded(dxt.Get(), 0), picture), 12) << format;
    // Through 32-bit to another DXT format, and back.
    Ref<TTexture> other = Make(16, 16, 1, D3DFMT_DXT1);
    // The source here is a compressed level, unlike the 32-bit sources above.
    ASSERT_EQ(BD3DXLoadSurfaceFromSurface(Level(other.Get(), 0).Get(), nullptr, nullptr,
                                          Level(dxt.Get(), 0).Get(), nullptr, nullptr,
                                          D3DX_FILTER_NONE, 0),
              PW_OK);
  }
  // X8R8G8B8 to A8R8G8B8 makes the ignored byte opaque and keeps the colour.
  Ref<TTexture> x8 = Make(16, 16, 1, D3DFMT_X8R8G8B8);
  // The picture's alpha values land in the ignored top byte.
  SetTexels(x8.Get(), 0, picture);
  Ref<TTexture> widened = Make(16, 16, 1, D3DFMT_A8R8G8B8);
  ASSERT_EQ(
      BD3DXLoadSurfaceFromSurface(Level(widened.Get(), 0).Get(), nullptr, nullptr,
                                  Level(x8.Get(), 0).Get(), nullptr, nullptr, D3DX_FILTER_NONE, 0),
      PW_OK);
  // Widening sets the top byte to 0xFF and keeps red, green and blue exactly.
  for (std::size_t i = 0; i < picture.size(); ++i)
    ASSERT_EQ(Texels(widened.Get(), 0)[i], picture[i] | 0xFF000000u);
}

TEST_F(TExportsTest, Dxt1FromX8R8G8B8NeverTurnsTexelsTransparent) {
  // The top byte of an X8R8G8B8 level means nothing, even when it is 0.
  Ref<TTexture> x8 = Make(8, 8, 1, D3DFMT_X8R8G8B8);
  // Every texel has top byte 0, which must count as opaque rather than as DXT1's transparent case.
  SetTexels(x8.Get(), 0, std::vector<std::uint32_t>(64, Argb(0, 200, 100, 50)));
  Ref<TTexture> dxt1 = Make(8, 8, 1, D3DFMT_DXT1);
  ASSERT_EQ(
      BD3DXLoadSurfaceFromSurface(Level(dxt1.Get(), 0).Get(), nullptr, nullptr,
                                  Level(x8.Get(), 0).Get(), nullptr, nullptr, D3DX_FILTER_NONE, 0),
      PW_OK);
  // After decoding, every alpha is 0xFF.
  for (std::uint32_t texel : Decoded(dxt1.Get(), 0)) ASSERT_EQ(texel >> 24, 0xFFu);
}

TEST_F(TExportsTest, LevelCopyRefusesOtherSizesAndPartialRectangles) {
  Ref<TTexture> a = Make(8, 8, 1, D3DFMT_A8R8G8B8);
  // b is 4x8 and a is 8x8. Differing sizes are refused, also between formats.
  Ref<TTexture> b = Make(4, 8, 1, D3DFMT_DXT1);
  EXPECT_NE(
      BD3DXLoadSurfaceFromSurface(Level(b.Get(), 0).Get(), nullptr, nullptr,
                                  Level(a.Get(), 0).Get(), nullptr, nullptr, D3DX_FILTER_NONE, 0),
      PW_OK);
  Ref<TTexture> c = Make(8, 8, 1, D3DFMT_DXT1);
  // Half a level is refused even when both rectangles match.
  const RECT half{0, 0, 4, 8};
  EXPECT_NE(
      BD3DXLoadSurfaceFromSurface(Level(c.Get(), 0).Get(), nullptr, &half, Level(a.Get(), 0).Get(),
                                  nullptr, &half, D3DX_FILTER_NONE, 0),
      PW_OK);
  // A null destination surface is refused.
  EXPECT_NE(BD3DXLoadSurfaceFromSurface(nullptr, nullptr, nullptr, Level(a.Get(), 0).Get(), nullptr,
                                        nullptr, D3DX_FILTER_NONE, 0),
            PW_OK);
}

TEST_F(TExportsTest, LoadFromMemoryCopiesBlocksUnchanged) {
  // 12x8 DXT1: three blocks a row, pitch width * 2 as the payload reader passes it.
  Ref<TTexture> t = Make(12, 8, D3DX_DEFAULT, D3DFMT_DXT1);
  // 12x8 DXT1 is 3 blocks across and 2 down, 6 blocks of 8 bytes. The pattern i * 37 + 1 makes
  // neighbouring bytes differ.
  std::vector<std::uint8_t> blocks(6 * 8);
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<std::uint8_t>(i * 37 + 1);
  const RECT whole{0, 0, 12, 8};
  // Pitch 24 is 3 blocks of 8 bytes, the same as the level's own pitch, so Bytes must equal the
  // input byte for byte.
  ASSERT_EQ(BD3DXLoadSurfaceFromMemory(Level(t.Get(), 0).Get(), nullptr, &whole, blocks.data(),
                                       D3DFMT_DXT1, 24, nullptr, &whole, D3DX_FILTER_NONE, 0),
            PW_OK);
  EXPECT_EQ(Bytes(t.Get(), 0), blocks);
  // A level under 4 texels wide is one block a row, whatever the pitch says.
  const std::uint8_t one[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const RECT tiny{0, 0, 3, 2};
  // Level 2 of the 12x8 chain is 3x2. Pitch 6 is 3 * 2, shorter than its single 8-byte block row.
  ASSERT_EQ(BD3DXLoadSurfaceFromMemory(Level(t.Get(), 2).Get(), nullptr, &tiny, one, D3DFMT_DXT1, 6,
                                       nullptr, &tiny, D3DX_FILTER_NONE, 0),
            PW_OK);
  EXPECT_EQ(Bytes(t.Get(), 2), std::vector<std::uint8_t>(one, one + 8));

  const RECT part{0, 0, 4, 4};
  // A 4x4 part of a compressed level is refused as not supported, not as a bad call.
  EXPECT_EQ(BD3DXLoadSurfaceFromMemory(Level(t.Get(), 0).Get(), nullptr, &part, blocks.data(),
                                       D3DFMT_DXT1, 24, nullptr, &part, D3DX_FILTER_NONE, 0),
            PW_E_NOTSUPPORTED);
  Ref<TTexture> argb = Make(4, 4, 1, D3DFMT_A8R8G8B8);
  std::vector<std::uint32_t> texels(16);
  // Pitch 12 is less than the 4 * 4 bytes of a row.
  EXPECT_EQ(BD3DXLoadSurfaceFromMemory(Level(argb.Get(), 0).Get(), nullptr, nullptr, texels.data(),
                                       D3DFMT_A8R8G8B8, 12, nullptr, nullptr, D3DX_FILTER_NONE, 0),
            PW_E_INVALIDCALL);  // a pitch shorter than a row
}

TEST_F(TExportsTest, SavedTextureLoadsBackWithIdenticalLevels) {
  for (std::uint32_t format : {D3DFMT_A8R8G8B8, D3DFMT_DXT1, D3DFMT_DXT5}) {
    // 12x6 gives the levels 12x6, 6x3, 3x1 and 1x1.
    Ref<TTexture> t = Make(12, 6, D3DX_DEFAULT, format);
    for (std::uint32_t k = 0; k < t->GetLevelCount(); ++k) {
      // Writing through LevelBits fills every byte, alpha and padding included, so the round trip
      // checks all of them.
      std::uint8_t* bits = t->LevelBits(k);
      for (std::size_t i = 0; i < std::size_t{t->LevelPitch(k)} * t->LevelRows(k); ++i)
        bits[i] = static_cast<std::uint8_t>(i * 13 + k * 7 + 5);
    }
    // Every format uses the same file name, so each save replaces the one before.
    const std::string file = Path("saved.dds");
    ASSERT_EQ(BD3DXSaveTextureToFile(file.c_str(), D3DXIFF_DDS, t.Get(), nullptr), PW_OK);
    Ref<TTexture> back;
    ASSERT_EQ(BD3DXCreateTextureFromFile(Device.Get(), file.c_str(), back.Put()), PW_OK);
    // The loaded texture must keep the saved format and level count rather than convert or rebuild
    // them.
    ASSERT_EQ(back->GetFormat(), format);
    ASSERT_EQ(back->GetLevelCount(), t->GetLevelCount());
    for (std::uint32_t k = 0; k < t->GetLevelCount(); ++k)
      EXPECT_EQ(Bytes(back.Get(), k), Bytes(t.Get(), k)) << format << " level " << k;
  }
  // The scratch folder holds only saved.dds, so saving leaves no temporary file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FDir), {}), 1);  // no temporaries
}

TEST_F(TExportsTest, SaveFailuresLeaveNoFile) {
  Ref<TTexture> t = Make(4, 4, 1, D3DFMT_DXT1);
  // The intermediate folders do not exist, so the write fails.
  const std::string missingFolder = Path("no/such/folder/t.dds");
  EXPECT_EQ(BD3DXSaveTextureToFile(missingFolder.c_str(), D3DXIFF_DDS, t.Get(), nullptr),
            PW_E_WRITEFAULT);
  const std::string bmp = Path("t.bmp");
  // Any file-format value other than D3DXIFF_DDS is refused.
  EXPECT_EQ(BD3DXSaveTextureToFile(bmp.c_str(), 0, t.Get(), nullptr), PW_E_NOTSUPPORTED);
  EXPECT_NE(BD3DXSaveTextureToFile("", D3DXIFF_DDS, t.Get(), nullptr), PW_OK);
  // None of the three failures may leave a file, partial or empty.
  EXPECT_TRUE(std::filesystem::is_empty(FDir));
}

TEST_F(TExportsTest, ColourKeyClearsExactlyMatchingTexels) {
  // The alpha preview's load: opaque black becomes 0, nearly black and half-transparent
  // black stay.
  Ref<TTexture> t = Make(4, 1, 1, D3DFMT_A8R8G8B8);
  // Opaque black, half-transparent black, near black and white. Only the first equals the key in
  // all four bytes.
  const std::vector<std::uint32_t> texels = {0xFF000000u, 0x80000000u, 0xFF000001u, 0xFFFFFFFFu};
  SetTexels(t.Get(), 0, texels);
  const std::string file = Path("preview.dds");
  ASSERT_EQ(BD3DXSaveTextureToFile(file.c_str(), D3DXIFF_DDS, t.Get(), nullptr), PW_OK);
  D3DXIMAGE_INFO info;
  Ref<TTexture> keyed;
  // Width and height 0 take the file's size, with one level. D3DFMT_UNKNOWN keeps the file's
  // format, the mip filter is none, and the key is 0xFF000000.
  ASSERT_EQ(BD3DXCreateTextureFromFileEx(Device.Get(), file.c_str(), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_NONE,
                                         0xFF000000u, &info, nullptr, keyed.Put()),
            PW_OK);
  EXPECT_EQ(keyed->GetLevelCount(), 1u);
  // A keyed texel becomes 0 in all four bytes, not just in alpha.
  EXPECT_EQ(Texels(keyed.Get(), 0),
            (std::vector<std::uint32_t>{0, 0x80000000u, 0xFF000001u, 0xFFFFFFFFu}));
  // info describes the file as stored: its size, format and file kind.
  EXPECT_EQ(info.Width, 4u);
  EXPECT_EQ(info.Height, 1u);
  EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(info.ImageFileFormat, 4u);

  // A picture without alpha gains one, or keyed texels could not turn transparent.
  const std::string bmp = Path("key.bmp");
  // Texel 0 is black (x * 9 = 0) and so matches the key. Texel 1 has red 9.
  karvel::test::WriteBytes(bmp, karvel::test::MakeBmp24(2, 1, [](std::uint32_t x, std::uint32_t) {
                             return karvel::test::TRgb{static_cast<std::uint8_t>(x * 9), 0, 0};
                           }));
  ASSERT_EQ(BD3DXCreateTextureFromFileEx(Device.Get(), bmp.c_str(), 0, 0, 1, 0, D3DFMT_UNKNOWN,
                                         D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_FILTER_NONE,
                                         0xFF000000u, nullptr, nullptr, keyed.Put()),
            PW_OK);
  // The picture has no alpha, but the key makes the load produce A8R8G8B8.
  EXPECT_EQ(keyed->GetFormat(), D3DFMT_A8R8G8B8);
  // Texel 1 stays opaque red 9, which is 0xFF090000.
  EXPECT_EQ(Texels(keyed.Get(), 0), (std::vector<std::uint32_t>{0, 0xFF090000u}));
}

TEST_F(TExportsTest, PictureLoadsAtItsOwnSizeWithLowerLevelsLeftForTheFilter) {
  const std::string file = Path("p.bmp");
  // 6x4 with D3DX_DEFAULT levels gives 6x4, 3x2 and 1x1.
  karvel::test::WriteBytes(file, karvel::test::MakeBmp24(6, 4, karvel::test::Gradient));
  Ref<TTexture> t;
  ASSERT_EQ(BD3DXCreateTextureFromFileEx(Device.Get(), file.c_str(), 0, 0, D3DX_DEFAULT, 0,
                                         D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                         D3DX_FILTER_NONE, 0, nullptr, nullptr, t.Put()),
            PW_OK);
  // A 24-bit BMP without alpha loads as X8R8G8B8.
  EXPECT_EQ(t->GetFormat(), D3DFMT_X8R8G8B8);
  ASSERT_EQ(t->GetLevelCount(), 3u);
  const karvel::test::TRgb p = karvel::test::Gradient(5, 3);
  // Texel (5, 3) sits at index 3 * 6 + 5 = 23, and its top byte is 0xFF.
  EXPECT_EQ(Texels(t.Get(), 0)[3 * 6 + 5], Argb(255, p.r, p.g, p.b));
  // With mip filter none, the lower levels keep the zeroes of a fresh texture, top byte included.
  EXPECT_EQ(Texels(t.Get(), 2), std::vector<std::uint32_t>{0});  // mip filter none
  // Into an asked format: DXT1 straight from the file.
  Ref<TTexture> dxt;
  // D3DX_DEFAULT sizes with an asked format put the 6x4 picture into DXT1 during the load.
  ASSERT_EQ(BD3DXCreateTextureFromFileEx(Device.Get(), file.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                         0, D3DFMT_DXT1, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                         D3DX_DEFAULT, 0, nullptr, nullptr, dxt.Put()),
            PW_OK);
  EXPECT_EQ(dxt->GetFormat(), D3DFMT_DXT1);
}

TEST_F(TExportsTest, FileLoadFailuresAreCodes) {
  const std::string garbage = Path("garbage.bmp");
  // A BMP signature followed by three bytes is too short to be a picture.
  karvel::test::WriteBytes(garbage, {'B', 'M', 1, 2, 3});
  const std::string missing = Path("missing.bmp");
  const std::string picture = Path("p.bmp");
  karvel::test::WriteBytes(picture, karvel::test::MakeBmp24(4, 4, karvel::test::Gradient));
  struct TCase {
    const char* Name;
    std::uint32_t Width;
    HRESULT Expected;
  };
  // Missing and empty names give not found. Width 8 asks to scale a 4-wide picture, which is
  // refused. A null name is a bad call.
  const TCase cases[] = {
      {missing.c_str(), 0, PW_E_NOTFOUND},
      {"", 0, PW_E_NOTFOUND},
      {garbage.c_str(), 0, PW_E_INVALIDDATA},
      {picture.c_str(), 8, PW_E_NOTSUPPORTED},  // no scaling
      {nullptr, 0, PW_E_INVALIDCALL},
  };
  for (const TCase& c : cases) {
    // The output starts as a non-null sentinel, so the test can see that each failure writes
    // nullptr into it.
    TTexture* t = reinterpret_cast<TTexture*>(1);
    EXPECT_EQ(BD3DXCreateTextureFromFileEx(Device.Get(), c.Name, c.Width, 0, D3DX_DEFAULT, 0,
                                           D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                           D3DX_FILTER_NONE, 0, nullptr, nullptr, &t),
              c.Expected)
        << (c.Name ? c.Name : "(null)");
    EXPECT_EQ(t, nullptr);
  }
}

}  // namespace
