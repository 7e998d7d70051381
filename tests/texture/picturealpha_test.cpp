// Where an imported texture's alpha comes from: a picture's own alpha channel (PNG, TGA,
// a BMP with an alpha mask) when no alpha picture lies beside it, the alpha picture when
// one does, and opaque for a picture without alpha, however its fourth bytes are set.
#include <gtest/gtest.h>

#include "resdb/database.h"
#include "texture/bitmap.h"
#include "texture/pngwrite.h"
#include "texture/stagingtest.h"
#include "texture/testpictures.h"
#include "texture/writeback.h"

namespace karvel {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kW = 8, kH = 4;

std::uint8_t AlphaAt(std::uint32_t x, std::uint32_t y) {
  return static_cast<std::uint8_t>(x * 30 + y * 7 + 3);
}

// Texels b, g, r, a with a different alpha at every texel.
TBitmap32 Picture() {
  TBitmap32 bitmap(kW, kH);
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      const test::TRgb c = test::Gradient(x, y);
      std::uint8_t* p = bitmap.ScanLine(y) + 4 * x;
      p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = AlphaAt(x, y);
    }
  return bitmap;
}

// A 32-bit BMP with a BITMAPV4HEADER whose masks name the fourth byte as alpha.
Bytes MaskedBmp(const TBitmap32& bitmap) {
  Bytes out{'B', 'M'};
  const std::uint32_t image = kW * kH * 4;
  test::PutLe(out, 14 + 108 + image, 4);
  test::PutLe(out, 0, 4);
  test::PutLe(out, 14 + 108, 4);
  for (const std::uint32_t v : {108u, kW, kH}) test::PutLe(out, v, 4);
  test::PutLe(out, 1, 2);
  test::PutLe(out, 32, 2);
  for (const std::uint32_t v : {3u, image, 2835u, 2835u, 0u, 0u, 0x00FF0000u, 0x0000FF00u,
                                0x000000FFu, 0xFF000000u, 0x73524742u})
    test::PutLe(out, v, 4);
  out.resize(14 + 108, 0);  // colour space end points and gamma
  for (std::uint32_t y = kH; y-- > 0;)
    out.insert(out.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.RowBytes());
  return out;
}

// An uncompressed 32-bit TGA stored top row first, 8 alpha bits.
Bytes Tga32(const TBitmap32& bitmap) {
  Bytes out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  test::PutLe(out, kW, 2);
  test::PutLe(out, kH, 2);
  out.push_back(32);
  out.push_back(0x28);
  out.insert(out.end(), bitmap.Pixels().begin(), bitmap.Pixels().end());
  return out;
}

struct PictureAlphaTest : ::testing::Test {
  test::TCacheScope Cache;
  test::TTempDir Dir;
  TRecorderMessages Messages;
  TTextureOps Ops{Messages};
  std::string Db = Dir / "db.ibd";
  void SetUp() override {
    pixwell::HRESULT result;
    ASSERT_EQ(Ops.CreateDevice(result), dsOk);
  }
};

TEST_F(PictureAlphaTest, ThePicturesOwnAlphaUnlessAnAlphaPictureLiesBeside) {
  const TBitmap32 picture = Picture();
  const Bytes grey = test::MakeBmp24(kW, kH, [](std::uint32_t x, std::uint32_t) {
    const auto v = static_cast<std::uint8_t>(200 - x);
    return test::TRgb{v, v, v};
  });
  struct TCase {
    const char* File;
    Bytes Content;
    bool Beside;  // an alpha picture lies beside it
    int Alpha;    // -1: the picture's own; otherwise 255 (opaque) or the grey picture's
  };
  const TCase cases[] = {
      {"own.png", PngBytesOf(picture), false, -1},
      {"masked.bmp", MaskedBmp(picture), false, -1},
      {"own.tga", Tga32(picture), false, -1},
      {"beside.png", PngBytesOf(picture), true, 200},
      {"beside.bmp", MaskedBmp(picture), true, 200},
      // An exported BMP's fourth byte is not alpha: readers ignore it.
      {"plain.bmp", picture.BmpBytes(), false, 255},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    test::WriteTextureDatabase(Db, {{"target", kRawFormatCode, kW, kH}});
    const auto entry = FindResource(Db, "target", InfoHeaderFactoryForExtension("ibd"), Messages);
    ASSERT_TRUE(entry);
    const std::string file = Dir / c.File;
    test::WriteBytes(file, c.Content);
    if (c.Beside) test::WriteBytes(AlphaFileName(file), grey);
    ASSERT_TRUE(WriteTextureBack(Ops, Db, file, AlphaFileName(file), *entry));
    EXPECT_TRUE(Messages.Shown.empty());
    const Bytes db = test::ReadBytes(Db);
    const std::size_t level0 = static_cast<std::size_t>(entry->DataOffset) + kPayloadHeaderSize;
    for (std::uint32_t y = 0; y < kH; ++y)
      for (std::uint32_t x = 0; x < kW; ++x) {
        const std::uint8_t* texel = db.data() + level0 + 4 * (y * kW + x);
        const std::uint8_t* want = picture.ScanLine(y) + 4 * x;
        EXPECT_EQ(Bytes(texel, texel + 3), Bytes(want, want + 3)) << x << "," << y;
        const int alpha = c.Alpha == -1 ? AlphaAt(x, y) : c.Alpha == 200 ? 200 - x : 255;
        EXPECT_EQ(texel[3], alpha) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace karvel
