// The 32-bit bitmap, its BMP file, the colour and alpha views and the alpha file name.
#include "texture/bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pixwell/picture.h"
#include "resdb/database.h"
#include "texture/stagingtest.h"
#include "texture/testpictures.h"

namespace karvel {
namespace {

// "_alpha" goes before the first dot of the last path component: "wall.old.bmp" becomes
// "wall_alpha.old.bmp". A name with no dot gets the suffix at its end, and dots in folder names
// are skipped.
TEST(AlphaFileNameTest, InsertsBeforeTheFirstDotOfTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"/tex/wall.bmp", "/tex/wall_alpha.bmp"}, {"/tex/wall.old.bmp", "/tex/wall_alpha.old.bmp"},
      {"/tex/wall", "/tex/wall_alpha"},         {"/wall.bmp", "/wall_alpha.bmp"},
      {"wall.bmp", "wall_alpha.bmp"},          // no folder part stays without one
      {"/my.tex/wall", "/my.tex/wall_alpha"},  // a dot in a folder is not the name's
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AlphaFileName(in), out) << in;
}

// A8R8G8B8 gives "24 bits" colour and "8 bits" alpha. DXT1 and DXT4 give an unknown depth with "1
// bit" alpha, and X8R8G8B8 gives "unknown" for both.
TEST(DepthTextsTest, ByFormat) {
  const std::tuple<std::uint32_t, std::string, std::string> cases[] = {
      {pixwell::D3DFMT_A8R8G8B8, "24 bits", "8 bits"},
      {pixwell::D3DFMT_DXT1, "unknown", "1 bit"},
      {pixwell::D3DFMT_DXT4, "unknown", "1 bit"},
      {pixwell::D3DFMT_X8R8G8B8, "unknown", "unknown"},
  };
  for (const auto& [format, depth, alpha] : cases) {
    EXPECT_EQ(DepthTexts(format).Depth, depth);
    EXPECT_EQ(DepthTexts(format).AlphaBits, alpha);
  }
}

TEST(Bitmap32Test, WritesA32BitBmpThatReadsBack) {
  test::TTempDir dir;
  // Each pixel is stored as four bytes in the order blue, green, red, fourth byte, and each
  // channel is set from x and y so that every pixel differs.
  TBitmap32 bitmap(3, 2);
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 3; ++x) {
      std::uint8_t* p = bitmap.ScanLine(y) + 4 * x;
      p[0] = static_cast<std::uint8_t>(10 * x), p[1] = static_cast<std::uint8_t>(100 + y);
      p[2] = static_cast<std::uint8_t>(200 + x + y), p[3] = 77;
    }
  const std::string file = dir / "out.bmp";
  // The older file is written first to show that SaveToFile replaces an existing file.
  test::WriteFile(file, "an older file of that name");
  std::string reason;
  ASSERT_TRUE(bitmap.SaveToFile(file, reason)) << reason;
  const std::vector<std::uint8_t> bytes = test::ReadBytes(file);
  EXPECT_EQ(bytes, bitmap.BmpBytes());
  // The file is a 54-byte header (14 file bytes plus the 40-byte info header) followed by 3 x 2
  // pixels of 4 bytes each, 24 bytes in all. Each 12-byte row needs no padding.
  ASSERT_EQ(bytes.size(), 54u + 24u);
  EXPECT_EQ(bytes[14], 40);  // BITMAPINFOHEADER
  EXPECT_EQ(bytes[28], 32);  // bits per pixel
  EXPECT_EQ(bytes[30], 0);   // BI_RGB
  const pixwell::TPictureResult read = pixwell::ReadBmp(bytes);
  ASSERT_TRUE(read) << read.Reason;
  // Only the three colour bytes are compared, because the reader treats the fourth byte as
  // padding, not as alpha.
  EXPECT_EQ(read.Picture.Format, pixwell::D3DFMT_X8R8G8B8);  // the fourth byte is not alpha
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 3; ++x)
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(read.Picture.Levels[0][(y * 3 + x) * 4 + c], bitmap.ScanLine(y)[4 * x + c]);
  // The folder holds exactly one entry, so no temporary or backup file is left beside out.bmp.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

  EXPECT_FALSE(bitmap.SaveToFile(dir / "no/such/folder.bmp", reason));
  // On failure the reason starts with the target path followed by ": ".
  EXPECT_EQ(reason.rfind(dir / "no/such/folder.bmp: ", 0), 0u) << reason;
}

struct ViewTest : ::testing::Test {
  test::TCacheScope Cache;
  test::TTempDir Dir;
  TRecorderMessages Messages;
  TTextureOps Ops{Messages};
  std::string PreviewFile;
  void SetUp() override {
    pixwell::HRESULT result;
    // Each view test needs a device, so SetUp creates one before any texture is staged.
    ASSERT_EQ(Ops.CreateDevice(result), dsOk);
  }
  // Stages an 8 x 8 DXT5 texture: top-left block opaque black, top-right opaque white,
  // bottom half grey at alpha 128.
  void StageBlackWhiteGrey() {
    // Texels are 0xAARRGGBB. Opaque black is 0xFF000000, opaque white is 0xFFFFFFFF, and
    // 0x80808080 is grey at alpha 128.
    samplegame::TPicture picture{8, 8, std::vector<std::uint32_t>(64)};
    for (std::uint32_t y = 0; y < 8; ++y)
      for (std::uint32_t x = 0; x < 8; ++x)
        picture.Texels[y * 8 + x] = y >= 4 ? 0x80808080u : x < 4 ? 0xFF000000u : 0xFFFFFFFFu;
    const std::string db = Dir / "bw.ibd";
    std::string error;
    ASSERT_TRUE(samplegame::WriteDatabase(
        db, samplegame::kDX2HeaderSize,
        {{"bw", samplegame::BuildTexturePayload(pixwell::D3DFMT_DXT5, picture)}}, &error));
    // The texture is written into a one-entry database and found there, and its data offset gives
    // the preview file the views are built from.
    auto entry = FindResource(db, "bw", InfoHeaderFactoryForExtension("ibd"), Messages);
    ASSERT_TRUE(entry);
    ASSERT_TRUE(LoadPreviewTexture(Ops, db, entry->DataOffset, PreviewFile));
  }
  // Returns the four bytes in memory order: blue, green, red, fourth byte.
  static std::vector<int> Pixel(const TBitmap32& b, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = b.ScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
  }
};

TEST_F(ViewTest, OpaqueBlackStaysOpaqueInTheAlphaView) {
  StageBlackWhiteGrey();
  std::unique_ptr<TBitmap32> colour, alpha;
  TPreviewInfo colourInfo, alphaInfo;
  // A return value of 1 means a bitmap was built.
  ASSERT_EQ(BuildColourBitmap(Ops, PreviewFile, colour, &colourInfo), 1);
  ASSERT_EQ(BuildAlphaBitmap(Ops, PreviewFile, alpha, &alphaInfo), 1);
  EXPECT_EQ(Pixel(*colour, 1, 1), (std::vector<int>{0, 0, 0, 255}));
  // The alpha view copies each texel's alpha into the three colour bytes and sets the fourth to 0.
  // Opaque black and opaque white therefore both show as 255, and the grey bottom half shows as
  // 128.
  EXPECT_EQ(Pixel(*alpha, 1, 1), (std::vector<int>{255, 255, 255, 0}));
  EXPECT_EQ(Pixel(*colour, 5, 1), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(*alpha, 5, 1), (std::vector<int>{255, 255, 255, 0}));
  EXPECT_EQ(Pixel(*alpha, 3, 6), (std::vector<int>{128, 128, 128, 0}));
  for (const TPreviewInfo& info : {colourInfo, alphaInfo}) {
    EXPECT_EQ(info.Width, "8");
    EXPECT_EQ(info.Height, "8");
    EXPECT_EQ(info.Depth, "24 bits");
    EXPECT_EQ(info.AlphaBits, "8 bits");
    // An 8 x 8 texture has four mip levels: 8, 4, 2 and 1.
    EXPECT_EQ(info.MipLevels, "4");  // the alpha view shows the colour view's count
  }
}

TEST_F(ViewTest, FilesThatAreNot32BitGiveNoBitmap) {
  StageBlackWhiteGrey();
  std::unique_ptr<TBitmap32> bitmap = std::make_unique<TBitmap32>(1, 1);
  // A return value of -1 also resets the passed bitmap to null. The staged file holds DXT5 texels,
  // so it gives no 32-bit bitmap.
  EXPECT_EQ(BuildColourBitmap(Ops, StagingDdsFileName(), bitmap), -1);  // DXT5 level 0
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(BuildAlphaBitmap(Ops, Dir / "missing.dds", bitmap), -1);
  test::WriteFile(Dir / "cut.dds", test::ReadFile(PreviewFile).substr(0, 200));
  EXPECT_EQ(BuildColourBitmap(Ops, Dir / "cut.dds", bitmap), -1);
  // A DXT5 file, a missing file and a file cut to 200 bytes all give -1, and none of them records
  // a message.
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(ViewTest, OtherPicturesLoadThroughTheLibraryWithUnknownMipCount) {
  test::WriteBytes(Dir / "p.bmp", test::MakeBmp24(5, 3, test::Gradient));
  std::unique_ptr<TBitmap32> bitmap;
  TPreviewInfo info;
  ASSERT_EQ(BuildColourBitmap(Ops, Dir / "p.bmp", bitmap, &info), 1);
  EXPECT_EQ(bitmap->Width(), 5u);
  const test::TRgb g = test::Gradient(4, 2);
  // The 24-bit picture's pixel comes back as blue, green, red with 255 in the fourth byte. Depth
  // and mip count are "unknown" for files loaded through the library.
  EXPECT_EQ(Pixel(*bitmap, 4, 2), (std::vector<int>{g.b, g.g, g.r, 255}));
  EXPECT_EQ(info.Depth, "unknown");
  EXPECT_EQ(info.MipLevels, "unknown");
}

}  // namespace
}  // namespace karvel
