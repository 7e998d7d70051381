// The shared texture operations: device, picture loading, alpha merge, level copies and
// saving as DDS.
#include "texture/textureops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "pixwell/picture.h"
#include "pixwell/pixwell.h"
#include "texture/testpictures.h"

namespace karvel {
namespace {

using pixwell::Ref;
using pixwell::TTexture;
using test::MakeBmp24;
using test::TRgb;
using test::WriteBytes;

struct TTextureOpsTest : test::TScratchTest {
  TRecorderMessages Messages;
  TTextureOps Ops{Messages};
  void SetUp() override {
    // Starting at 1 proves that CreateDevice writes PW_OK into result rather than leaving it as it
    // was.
    pixwell::HRESULT result = 1;
    ASSERT_EQ(Ops.CreateDevice(result), dsOk);
    EXPECT_EQ(result, pixwell::PW_OK);
  }
  // A texture of the given format with every level-0 texel set to texel.
  Ref<TTexture> Filled(std::uint32_t w, std::uint32_t h, std::uint32_t format,
                       std::uint32_t texel) {
    Ref<TTexture> t;
    EXPECT_EQ(
        BD3DXCreateTexture(Ops.Device(), w, h, 1, 0, format, pixwell::D3DPOOL_MANAGED, t.Put()),
        pixwell::PW_OK);
    // Only level 0 exists, since one level was asked for, and it is written row by row through its
    // pitch.
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        std::memcpy(t->LevelBits(0) + y * t->LevelPitch(0) + 4 * x, &texel, 4);
    return t;
  }
  static std::uint32_t Texel(TTexture* t, std::uint32_t x, std::uint32_t y) {
    std::uint32_t v;
    std::memcpy(&v, t->LevelBits(0) + y * t->LevelPitch(0) + 4 * x, 4);
    return v;
  }
};

TEST(HexCodeTest, EightUpperCaseDigits) {
  // Codes print as eight upper-case hex digits, padded with zeros.
  EXPECT_EQ(HexCode(pixwell::PW_E_INVALIDDATA), "88760B59");
  EXPECT_EQ(HexCode(1), "00000001");
  EXPECT_EQ(HexCode(0), "00000000");
}

TEST_F(TTextureOpsTest, MergeAlphaTakesTheColourValueDividedBy65793) {
  // red 0xFF0000 / 0x010101 = 254; grey g gives g; white 255; green and blue 0.
  const TRgb pixels[] = {{255, 0, 0}, {128, 128, 128}, {255, 255, 255},
                         {0, 255, 0}, {0, 0, 255},     {7, 7, 7}};
  const std::uint8_t expected[] = {254, 128, 255, 0, 0, 7};
  const std::string alpha = Path("a_alpha.bmp");
  // Pixel (x, y) is pixels[y * 3 + x] with y = 0 at the top, which is the order expected is read
  // in.
  WriteBytes(alpha,
             MakeBmp24(3, 2, [&](std::uint32_t x, std::uint32_t y) { return pixels[y * 3 + x]; }));
  Ref<TTexture> t = Filled(3, 2, pixwell::D3DFMT_A8R8G8B8, 0x11223344u);
  ASSERT_TRUE(Ops.MergeAlphaImage(t.Get(), alpha));
  // Only the top byte takes the alpha; the low 24 bits keep 0x223344 from the fill.
  for (std::uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(Texel(t.Get(), i % 3, i / 3), std::uint32_t{expected[i]} << 24 | 0x223344u) << i;
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(TTextureOpsTest, MergeAlphaRefusalsLeaveTheTextureAlone) {
  const std::string wide = Path("wide.bmp");
  WriteBytes(wide, MakeBmp24(4, 2, [](std::uint32_t, std::uint32_t) { return TRgb{9, 9, 9}; }));
  const std::string broken = Path("broken.bmp");
  WriteBytes(broken, {'B', 'M', 0, 0});
  Ref<TTexture> argb = Filled(3, 2, pixwell::D3DFMT_A8R8G8B8, 0x11223344u);
  // This texture is 4 x 2, the same size as wide.bmp, so its refusal below comes from having no
  // alpha channel, not from its size.
  Ref<TTexture> x8 = Filled(4, 2, pixwell::D3DFMT_X8R8G8B8, 0xFF223344u);

  EXPECT_FALSE(Ops.MergeAlphaImage(argb.Get(), wide));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0],
            std::make_pair(mkError, wide + ": dimensions do not match with destination image"));

  // Cleared so the next two refusals can be shown to add no message.
  Messages.Shown.clear();
  EXPECT_FALSE(Ops.MergeAlphaImage(x8.Get(), wide));  // no alpha to write into
  EXPECT_FALSE(Ops.MergeAlphaImage(argb.Get(), Path("missing.bmp")));
  EXPECT_TRUE(Messages.Shown.empty());

  // A file that is no picture: the reader's reason, not an escaping error.
  EXPECT_FALSE(Ops.MergeAlphaImage(argb.Get(), broken));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkError);
  // rfind at position 0 checks that the message starts with the file name and a colon.
  EXPECT_EQ(Messages.Shown[0].second.rfind(broken + ": ", 0), 0u);

  // After all the refusals, both textures still hold their fill values.
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Texel(argb.Get(), i % 3, i / 3), 0x11223344u);
  EXPECT_EQ(Texel(x8.Get(), 3, 1), 0xFF223344u);
}

// An 8 x 4 picture gives a chain of 4 levels, down to 1 x 1.
TEST_F(TTextureOpsTest, LoadImageRebuildsTheChainOrShowsTheCode) {
  const std::string picture = Path("p.bmp");
  WriteBytes(picture, MakeBmp24(8, 4, [](std::uint32_t x, std::uint32_t) {
               return TRgb{static_cast<std::uint8_t>(x < 4 ? 0 : 200), 0, 0};
             }));
  Ref<TTexture> t;
  ASSERT_TRUE(Ops.LoadImageOnTexture(t, picture));
  EXPECT_EQ(t->GetFormat(), pixwell::D3DFMT_X8R8G8B8);
  ASSERT_EQ(t->GetLevelCount(), 4u);
  std::uint32_t last;
  // Half the texels have red 0 and half have red 200, so the 1 x 1 level holds 100, which is 0x64.
  std::memcpy(&last, t->LevelBits(3), 4);
  EXPECT_EQ(last, 0xFF640000u);  // the mean red of the picture, opaque

  const std::string broken = Path("broken.bmp");
  WriteBytes(broken, {'B', 'M', 0, 0, 0, 0});
  EXPECT_FALSE(Ops.LoadImageOnTexture(t, broken));
  // A failed load leaves the reference empty. The message is plain rather than an error, and it
  // carries the code in HexCode form.
  EXPECT_FALSE(t);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkPlain);
  EXPECT_EQ(Messages.Shown[0].second,
            "Load image on texture failed, code: 88760B59\n"
            "the file is too short to be a BMP picture");  // the reader's reason
}

// A level count of 0 gives a full chain, as the DDS test below finds 4 levels for 8 x 4. The 16 x
// 16 source therefore has more levels than the 2-level DXT5 texture.
TEST_F(TTextureOpsTest, CopyLevelsCopiesAsManyLevelsAsTheDestinationHas) {
  Ref<TTexture> source;
  ASSERT_TRUE(Ops.CreateArgbTexture(source, 16, 16, 0));
  Ref<TTexture> dest;
  ASSERT_EQ(BD3DXCreateTexture(Ops.Device(), 16, 16, 2, 0, pixwell::D3DFMT_DXT5,
                               pixwell::D3DPOOL_MANAGED, dest.Put()),
            pixwell::PW_OK);
  // Only as many levels as dest has, here 2, are copied.
  EXPECT_TRUE(Ops.CopyTextureLevels(dest.Get(), source.Get()));
  // The other way the source runs out of levels.
  EXPECT_FALSE(Ops.CopyTextureLevels(source.Get(), dest.Get()));
  Ref<TTexture> other;
  ASSERT_TRUE(Ops.CreateArgbTexture(other, 8, 16, 1));
  // The level sizes differ, 8 x 16 against 16 x 16, so the copy fails without a message.
  EXPECT_FALSE(Ops.CopyTextureLevel(other.Get(), source.Get(), 0));
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(TTextureOpsTest, SaveAsDdsWritesOnlyTheFormatsItKeeps) {
  Ref<TTexture> argb;
  ASSERT_TRUE(Ops.CreateArgbTexture(argb, 8, 4, 0));
  const std::string file = Path("t.dds");
  ASSERT_TRUE(Ops.SaveTextureAsDds(argb.Get(), file));
  const std::vector<std::uint8_t> bytes = test::ReadBytes(file);
  ASSERT_GE(bytes.size(), 128u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "DDS ");
  EXPECT_EQ(bytes[8] & 1, 1);  // header flags, bit 0
  // Byte 28 is the low byte of the mip count, and 8 x 4 has 4 levels.
  EXPECT_EQ(bytes[28], 4);     // mip count
  EXPECT_FALSE(Ops.SaveTextureAsDds(argb.Get(), ""));
  EXPECT_FALSE(Ops.SaveTextureAsDds(nullptr, file));

  const Ref<TTexture> x8 = Filled(4, 4, pixwell::D3DFMT_X8R8G8B8, 0);
  const std::string skipped = Path("x8.dds");
  // X8R8G8B8 counts as handled: the call succeeds but writes no file.
  EXPECT_TRUE(Ops.SaveTextureAsDds(x8.Get(), skipped));
  EXPECT_FALSE(std::filesystem::exists(skipped));
}

}  // namespace
}  // namespace karvel
