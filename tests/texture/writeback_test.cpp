// Writing pictures back into texture entries: what changes in the file, what never does,
// and the refusals that leave the database as it was.
#include "texture/writeback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "pixwell/dxt.h"
#include "pixwell/picture.h"
#include "platform/backup.h"
#include "resdb/database.h"
#include "texture/bitmap.h"
#include "texture/stagingtest.h"
#include "texture/testpictures.h"

namespace karvel {
namespace {

namespace sg = samplegame;
using Bytes = std::vector<std::uint8_t>;

// Expected both for a picture of another size and for a header that claims a size too large to
// read.
constexpr const char* kSizeMessage =
    "The width and height of the source image must match that of the destination image "
    "-EXACTLY-";

// A picture as a 24-bit colour BMP and a grey alpha BMP, as a paint program saves them.
void WritePicturePair(const std::string& file, const sg::TPicture& p) {
  // Takes one byte of an A8R8G8B8 texel: shift 16 gives red, 8 green, 0 blue and 24 alpha.
  auto channel = [&p](std::uint32_t x, std::uint32_t y, int shift) {
    return static_cast<std::uint8_t>(p.At(x, y) >> shift);
  };
  test::WriteBytes(file, test::MakeBmp24(p.Width, p.Height, [&](std::uint32_t x, std::uint32_t y) {
                     return test::TRgb{channel(x, y, 16), channel(x, y, 8), channel(x, y, 0)};
                   }));
  // The alpha picture is grey at the alpha value. The merge divides a colour by 65793, which gives
  // that grey back.
  test::WriteBytes(AlphaFileName(file),
                   test::MakeBmp24(p.Width, p.Height, [&](std::uint32_t x, std::uint32_t y) {
                     const std::uint8_t a = channel(x, y, 24);
                     return test::TRgb{a, a, a};
                   }));
}

// Level k of a payload in the file, decoded to A8R8G8B8 (raw levels as they are).
Bytes DecodedLevel(const Bytes& file, std::size_t levelsAt, std::uint32_t code,
                   const TPayloadLevel& level) {
  // Raw levels already hold 4 bytes a texel, so they are returned as stored.
  const std::uint8_t* at = file.data() + levelsAt + level.Offset;
  if (code == kRawFormatCode) return Bytes(at, at + level.Size);
  const std::size_t b = pixwell::dxt::BlockBytes(code);
  // Uses the same zero-filled grid of whole blocks as the staging tests, so levels smaller than 4
  // texels still decode.
  const std::size_t pitch = std::max<std::size_t>(1, (level.Width + 3) / 4) * b;
  Bytes grid(pitch * std::max<std::size_t>(1, (level.Height + 3) / 4), 0);
  std::memcpy(grid.data(), at, level.Size);
  Bytes texels(std::size_t{level.Width} * level.Height * 4);
  pixwell::dxt::DecompressLevel(code, grid.data(), pitch, level.Width, level.Height, texels.data(),
                                level.Width * 4);
  return texels;
}

// PSNR of the colour of the texels that are opaque in the picture.
double OpaquePsnr(const Bytes& decoded, const sg::TPicture& picture) {
  // Only texels with alpha 255 count, and each of them adds three colour bytes. An exact match, or
  // no opaque texel at all, returns 99.
  double error = 0;
  int counted = 0;
  for (std::size_t i = 0; i < picture.Texels.size(); ++i) {
    const std::uint32_t texel = picture.Texels[i];
    if (texel >> 24 != 255) continue;
    for (int ch = 0; ch < 3; ++ch) {
      // Byte ch of the decoded texel is compared with bits 8 * ch of the ARGB value, so ch 0 is
      // blue, 1 green and 2 red.
      const double d = double(decoded[4 * i + ch]) - double((texel >> (8 * ch)) & 0xFF);
      error += d * d;
    }
    counted += 3;
  }
  // The result is 10 * log10(255 * 255 * n / squared error) decibels, where n counts colour bytes.
  return error == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * counted / error);
}

// Dir is declared before Db, which is built from it, and Messages before Ops, which takes it.
struct WriteBackTest : ::testing::Test {
  test::TCacheScope Cache;
  test::TTempDir Dir;
  TRecorderMessages Messages;
  TTextureOps Ops{Messages};
  std::string Db = Dir / "db.ibd";
  void SetUp() override {
    pixwell::HRESULT result;
    ASSERT_EQ(Ops.CreateDevice(result), dsOk);
  }
  std::unique_ptr<TDXResource> Entry(const std::string& name) {
    return FindResource(Db, name, InfoHeaderFactoryForExtension("ibd"), Messages);
  }
  // A target entry between two others, payloads back to back.
  void WriteDb(const test::TTextureEntry& target) {
    // The neighbours show any write that strays past the target's levels, before or after them.
    test::WriteTextureDatabase(
        Db,
        {{"before", pixwell::D3DFMT_DXT1, 16, 16}, target, {"after", pixwell::D3DFMT_DXT5, 8, 8}});
  }
};

struct TKindCase {
  std::uint32_t Code;
  std::uint32_t W, H;
};

TEST_F(WriteBackTest, EachKindChangesExactlyItsLevelBytes) {
  const TKindCase cases[] = {
      {pixwell::D3DFMT_DXT1, 64, 16}, {pixwell::D3DFMT_DXT2, 32, 32},
      {pixwell::D3DFMT_DXT3, 20, 12}, {pixwell::D3DFMT_DXT4, 16, 16},
      {pixwell::D3DFMT_DXT5, 32, 8},  {kRawFormatCode, 8, 4},
  };
  for (const TKindCase& c : cases) {
    SCOPED_TRACE(c.Code);
    // The stored texture is an opaque gradient, while the new picture has circles and cut-outs, so
    // the import must change it.
    WriteDb({"target", c.Code, c.W, c.H, sg::ptGradient, sg::asOpaque});
    // Every case rewrites the same database, so the earlier case's backup is removed first.
    // Otherwise that backup would be kept and would not match this case's bytes.
    std::filesystem::remove(BackupPath(Db));
    const Bytes before = test::ReadBytes(Db);
    // Looked up in upper case; the test expects this to find the entry written as target.
    const auto entry = Entry("TARGET");
    ASSERT_TRUE(entry);
    // A new picture with cut-outs: its alpha must reach every level.
    const sg::TPicture picture = sg::MakePicture(sg::ptCircles, sg::asCutout, c.W, c.H, 11);
    WritePicturePair(Dir / "new.bmp", picture);
    ASSERT_TRUE(WriteTextureBack(Ops, Db, Dir / "new.bmp", Dir / "new_alpha.bmp", *entry));
    EXPECT_TRUE(Messages.Shown.empty());
    const Bytes after = test::ReadBytes(Db);
    ASSERT_EQ(after.size(), before.size());
    // The first import backs up the file exactly as it was before.
    EXPECT_EQ(test::ReadBytes(BackupPath(Db)), before);

    // Only level bytes differ; every gap and everything outside the payload is as it was.
    const std::size_t levelsAt = static_cast<std::size_t>(entry->DataOffset) + 64;
    const auto walk = LevelWalk(BlockBytesOfCode(c.Code), c.W, c.H);
    // Marks every byte of every level. The header, the 32 bytes after each level and the other
    // entries stay unmarked and must not change.
    std::vector<bool> level(after.size(), false);
    for (const TPayloadLevel& l : walk)
      std::fill_n(level.begin() + static_cast<std::ptrdiff_t>(levelsAt + l.Offset), l.Size, true);
    for (std::size_t i = 0; i < after.size(); ++i)
      if (!level[i]) {
        ASSERT_EQ(after[i], before[i]) << "byte " << i << " outside the levels";
      }

    // Level 0 holds the picture as well as the codec itself encodes it, on the opaque
    // texels, with the alpha picture's cut-outs; the level below still has cut-outs.
    const Bytes top = DecodedLevel(after, levelsAt, c.Code, walk[0]);
    // The reference encodes the picture straight into a payload, whose levels also start after a
    // 64-byte header.
    const Bytes direct =
        DecodedLevel(sg::BuildTexturePayload(c.Code, picture), 64, c.Code, walk[0]);
    // Alpha is compared only on which side of 128 it falls.
    for (std::uint32_t i = 0; i < c.W * c.H; ++i)
      EXPECT_EQ(top[4 * i + 3] >= 128, picture.Texels[i] >> 24 >= 128) << "alpha of texel " << i;
    // The import may lose at most 0.5 dB against encoding the picture directly.
    EXPECT_GE(OpaquePsnr(top, picture), OpaquePsnr(direct, picture) - 0.5);
    const Bytes second = DecodedLevel(after, levelsAt, c.Code, walk[1]);
    bool cutOut = false;
    // Visits only the alpha bytes: every fourth byte, starting at index 3.
    for (std::size_t i = 3; i < second.size(); i += 4) cutOut |= second[i] < 128;
    EXPECT_TRUE(cutOut) << "level 1 lost the alpha picture";

    // A second import keeps the first backup.
    ASSERT_TRUE(WriteTextureBack(Ops, Db, Dir / "new.bmp", "", *entry));
    EXPECT_EQ(test::ReadBytes(BackupPath(Db)), before);
  }
}

TEST_F(WriteBackTest, RefusalsLeaveTheDatabaseAndMakeNoBackup) {
  WriteDb({"target", pixwell::D3DFMT_DXT5, 16, 16});
  const Bytes good = test::ReadBytes(Db);
  const auto entry = Entry("target");
  ASSERT_TRUE(entry);
  const sg::TPicture fits = sg::MakePicture(sg::ptBricks, sg::asSoft, 16, 16, 1);
  const sg::TPicture wide = sg::MakePicture(sg::ptBricks, sg::asSoft, 32, 16, 1);
  WritePicturePair(Dir / "fits.bmp", fits);
  WritePicturePair(Dir / "wide.bmp", wide);
  // badalpha.bmp is a valid colour picture whose alpha file is no picture. widealpha.bmp is a
  // valid picture whose alpha is 32 x 16.
  test::WriteFile(Dir / "badalpha.bmp", test::ReadFile(Dir / "fits.bmp"));
  test::WriteFile(Dir / "badalpha_alpha.bmp", "BM this is no picture");
  test::WriteFile(Dir / "widealpha.bmp", test::ReadFile(Dir / "fits.bmp"));
  test::WriteFile(Dir / "widealpha_alpha.bmp", test::ReadFile(Dir / "wide_alpha.bmp"));
  // 54 bytes that claim 60000 x 60000: refused from the header, never decoded.
  Bytes huge = test::MakeBmp24(1, 1, test::Gradient);
  huge.resize(54);
  // Width and height sit at bytes 18 and 22, each little-endian 0xEA60.
  std::memcpy(huge.data() + 18, "\x60\xEA\x00\x00\x60\xEA\x00\x00", 8);
  test::WriteBytes(Dir / "huge.bmp", huge);

  TDXResource wrongKind = *entry;
  wrongKind.Kind = rkDXT1;  // the file says DXT5
  // A kind that is not a texture is refused without any message.
  TDXResource mlb = *entry;
  mlb.Kind = rkMLBReference;
  Bytes grown = good;  // the header claims 32 x 32: its levels would run into "after"
  // Bytes 17 and 21 of the payload header are the low bytes of width and height, raised here from
  // 16 to 32.
  grown[static_cast<std::size_t>(entry->DataOffset) + 17] = 32;
  grown[static_cast<std::size_t>(entry->DataOffset) + 21] = 32;
  WritePicturePair(Dir / "big.bmp", sg::MakePicture(sg::ptBricks, sg::asSoft, 32, 32, 1));
  // Level 0 of a 16 x 16 DXT5 texture is 16 blocks of 16 = 256 bytes, and the file now ends 200
  // bytes into it.
  const Bytes cut(good.begin(), good.begin() + entry->DataOffset + 64 + 200);

  struct TCase {
    const char* What;
    Bytes File;
    std::string Picture;
    const TDXResource* Resource;
    std::string Message;  // "" for none; otherwise the start of the only message
  };
  const TCase cases[] = {
      {"wrong size", good, "wide.bmp", entry.get(), kSizeMessage},
      {"huge claim", good, "huge.bmp", entry.get(), kSizeMessage},
      {"alpha of another size", good, "widealpha.bmp", entry.get(),
       Dir / "widealpha_alpha.bmp: dimensions do not match with destination image"},
      {"unreadable alpha", good, "badalpha.bmp", entry.get(), Dir / "badalpha_alpha.bmp: "},
      {"kind changed", good, "fits.bmp", &wrongKind,
       "Error: \"target\" in " + Db + " is no longer a DXT1 texture"},
      {"past the next entry", grown, "big.bmp", entry.get(),
       "Error: the levels of \"target\" in " + Db + " would reach past the next entry's data"},
      {"past the end", cut, "fits.bmp", entry.get(),
       "Error: the levels of \"target\" in " + Db + " would reach past the end of the file"},
      {"no picture", good, "missing.bmp", entry.get(), ""},
      {"not a texture", good, "fits.bmp", &mlb, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    test::WriteBytes(Db, c.File);
    Messages.Shown.clear();
    EXPECT_FALSE(
        WriteTextureBack(Ops, Db, Dir / c.Picture, AlphaFileName(Dir / c.Picture), *c.Resource));
    // Every refusal must leave the file byte for byte as written and make no backup.
    EXPECT_EQ(test::ReadBytes(Db), c.File);
    EXPECT_FALSE(std::filesystem::exists(BackupPath(Db)));
    if (c.Message.empty()) {
      EXPECT_TRUE(Messages.Shown.empty());
    } else {
      ASSERT_EQ(Messages.Shown.size(), 1u);
      // rfind at 0 checks only a prefix, since some messages go on with the reader's own reason.
      EXPECT_EQ(Messages.Shown[0].second.rfind(c.Message, 0), 0u) << Messages.Shown[0].second;
    }
  }
}

// Export to BMP and import unedited: level 0 decodes as before in all but a few blocks.
TEST_F(WriteBackTest, ExportThenImportKeepsLevelZero) {
  // DXT1 gets a cut-out alpha, because its blocks hold alpha only as on or off; DXT3 and DXT5 get
  // a soft one.
  const std::uint32_t codes[] = {pixwell::D3DFMT_DXT1, pixwell::D3DFMT_DXT3, pixwell::D3DFMT_DXT5};
  for (const std::uint32_t code : codes) {
    SCOPED_TRACE(code);
    const sg::TAlphaShape alpha = code == pixwell::D3DFMT_DXT1 ? sg::asCutout : sg::asSoft;
    WriteDb({"target", code, 128, 128, sg::ptBricks, alpha});
    const Bytes before = test::ReadBytes(Db);
    const auto entry = Entry("target");
    std::string previewFile, reason;
    ASSERT_TRUE(LoadPreviewTexture(Ops, Db, entry->DataOffset, previewFile));
    std::unique_ptr<TBitmap32> colour, grey;
    ASSERT_EQ(BuildColourBitmap(Ops, previewFile, colour), 1);
    ASSERT_EQ(BuildAlphaBitmap(Ops, previewFile, grey), 1);
    ASSERT_TRUE(colour->SaveToFile(Dir / "t.bmp", reason)) << reason;
    ASSERT_TRUE(grey->SaveToFile(AlphaFileName(Dir / "t.bmp"), reason)) << reason;
    ASSERT_TRUE(WriteTextureBack(Ops, Db, Dir / "t.bmp", AlphaFileName(Dir / "t.bmp"), *entry));

    const std::size_t levelsAt = static_cast<std::size_t>(entry->DataOffset) + 64;
    const TPayloadLevel top = LevelWalk(BlockBytesOfCode(code), 128, 128)[0];
    const Bytes old = DecodedLevel(before, levelsAt, code, top);
    const Bytes now = DecodedLevel(test::ReadBytes(Db), levelsAt, code, top);
    int differing = 0;
    // 128 x 128 texels make 32 x 32 blocks of 4 x 4. Each texel row of a block is 4 texels of 4
    // bytes, so 16 bytes are compared per row.
    for (std::uint32_t by = 0; by < 32; ++by)
      for (std::uint32_t bx = 0; bx < 32; ++bx) {
        bool same = true;
        for (std::uint32_t y = by * 4; y < by * 4 + 4; ++y)
          same &= std::memcmp(&old[(y * 128 + bx * 4) * 4], &now[(y * 128 + bx * 4) * 4], 16) == 0;
        differing += same ? 0 : 1;
      }
    // At most one of the 1024 blocks may differ, since 2 * 1000 is already above 1024.
    EXPECT_LE(differing * 1000, 1024) << differing << " of 1024 blocks differ";  // 99.9 %
  }
}

// The same picture as GIMP, ImageMagick and MS Paint save it imports to the same bytes.
TEST_F(WriteBackTest, BmpVariantsImportAlike) {
  const std::string pictures = std::string(KARVEL_TEST_DATA) + "/pixwell/pictures/";
  const char* variants[] = {
      "im_bmp3_24.bmp", "im_v5_24.bmp",   "im_core_24.bmp",  "hand_topdown_24.bmp",
      "hand_v4_24.bmp", "im_bmp3_32.bmp", "hand_rgb_32.bmp", "hand_bitfields_32_rgbx.bmp",
  };
  // Each code keeps its own first result, so raw files are compared only with raw files and DXT1
  // only with DXT1.
  for (const std::uint32_t code : {kRawFormatCode, pixwell::D3DFMT_DXT1}) {
    std::optional<Bytes> first;
    for (const char* variant : variants) {
      SCOPED_TRACE(std::string(variant) + " into code " + std::to_string(code));
      // 7 x 5 makes a 24-bit row of 21 bytes, which pads to 24, so the readers' handling of row
      // padding is exercised.
      WriteDb({"target", code, 7, 5});
      const auto entry = Entry("target");
      ASSERT_TRUE(WriteTextureBack(Ops, Db, pictures + variant, "", *entry)) << variant;
      const Bytes now = test::ReadBytes(Db);
      if (!first) first = now;
      EXPECT_EQ(now, *first);
      // Removed so that the next variant's import starts with no backup, as with a fresh database.
      std::filesystem::remove(BackupPath(Db));
    }
  }
  EXPECT_TRUE(Messages.Shown.empty());
}

}  // namespace
}  // namespace karvel
