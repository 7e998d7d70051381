// Every picture variant the readers take, against the same reference texels; the
// folder of broken files; kind detection and file access.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "picture_fixtures.h"
#include "pixwell/picture.h"

using namespace pixwell;
using namespace picturetest;

namespace {

// One fixture file, with the kind, reference texels and format it must read as.
struct TVariant {
  const char* File;
  TPictureKind Kind;
  TReference Reference;
  std::uint32_t Format;
};

// Short names keep each entry of the table below on one line.
constexpr std::uint32_t kX = D3DFMT_X8R8G8B8;
constexpr std::uint32_t kA = D3DFMT_A8R8G8B8;

// Every entry is a 7x5 file. Opaque sources read as X8R8G8B8, and sources with alpha as A8R8G8B8.
const TVariant kVariants[] = {
    // BMP written by ImageMagick.
    {"im_bmp3_24.bmp", pkBmp, rfColour, kX},
    {"im_core_24.bmp", pkBmp, rfColour, kX},
    {"im_v5_24.bmp", pkBmp, rfColour, kX},  // V5, BI_RGB: the header's alpha mask is unused
    {"im_bmp3_pal4.bmp", pkBmp, rfColour, kX},
    {"im_core_pal4.bmp", pkBmp, rfColour, kX},  // 3-byte palette entries
    {"im_bmp3_mono.bmp", pkBmp, rfMono, kX},
    {"im_core_mono.bmp", pkBmp, rfMono, kX},
    {"im_rle8.bmp", pkBmp, rfColour, kX},
    {"im_v5_565.bmp", pkBmp, rfColour, kX},
    {"im_v5_555.bmp", pkBmp, rfColour, kX},
    {"im_v5_argb.bmp", pkBmp, rfColourAlpha, kA},
    {"im_v5_argb4444.bmp", pkBmp, rfColourAlpha, kA},
    {"im_bmp3_32.bmp", pkBmp, rfColour, kX},  // BI_RGB 32 bits: the fourth byte is not alpha
    // BMP built by hand for what ImageMagick does not write.
    {"hand_topdown_24.bmp", pkBmp, rfColour, kX},
    {"hand_v4_24.bmp", pkBmp, rfColour, kX},
    {"hand_rgb_32.bmp", pkBmp, rfColour, kX},
    {"hand_rgb_555.bmp", pkBmp, rfColour, kX},
    {"hand_bitfields_565.bmp", pkBmp, rfColour, kX},      // masks after a 40-byte header
    {"hand_bitfields_32_rgbx.bmp", pkBmp, rfColour, kX},  // red in the low byte
    {"hand_v2_565.bmp", pkBmp, rfColour, kX},
    {"hand_v3_argb.bmp", pkBmp, rfColourAlpha, kA},
    {"hand_alphabitfields.bmp", pkBmp, rfColourAlpha, kA},
    {"hand_pal8_short.bmp", pkBmp, rfColour, kX},  // 8 bits, 8 palette entries
    {"hand_pal8_topdown.bmp", pkBmp, rfColour, kX},
    {"hand_core_pal8.bmp", pkBmp, rfColour, kX},
    {"hand_rle8.bmp", pkBmp, rfColour, kX},  // deltas, end-of-line skips, padded runs
    {"hand_rle4.bmp", pkBmp, rfColour, kX},
    // Uncompressed DDS.
    {"im_rgb24.dds", pkDds, rfColour, kX},
    {"im_argb.dds", pkDds, rfColourAlpha, kA},
    {"hand_abgr.dds", pkDds, rfColourAlpha, kA},
    {"hand_xrgb.dds", pkDds, rfColour, kX},
    {"hand_r5g6b5.dds", pkDds, rfColour, kX},
    {"hand_dx10_bgra.dds", pkDds, rfColourAlpha, kA},
    {"hand_mipcount_without_flag.dds", pkDds, rfColourAlpha, kA},
    // Through stb_image.
    {"ref.png", pkPng, rfColour, kX},
    {"ref_alpha.png", pkPng, rfColourAlpha, kA},
    {"ref.tga", pkTga, rfColour, kX},
    {"ref_alpha.tga", pkTga, rfColourAlpha, kA},
};

class TPictureVariant : public ::testing::TestWithParam<TVariant> {};

TEST_P(TPictureVariant, ReadsTheReferenceTexels) {
  const TVariant& v = GetParam();
  // Reading by path runs kind detection as well as decoding.
  const TPictureResult read = ReadPictureFile(PicturePath(v.File));
  ASSERT_TRUE(read) << read.Reason;
  const TPicture& picture = read.Picture;
  EXPECT_EQ(picture.Kind, v.Kind);
  EXPECT_EQ(picture.Format, v.Format);
  EXPECT_EQ(picture.Width, kWidth);
  EXPECT_EQ(picture.Height, kHeight);
  ASSERT_EQ(picture.Levels.size(), 1u);
  // The reference has 0xFF in every fourth byte, so X8R8G8B8 results must carry 0xFF there too.
  EXPECT_EQ(picture.Levels[0], ReferenceTexels(v.Reference));
}

// gtest parameter names may hold only letters, digits and underscores, so "im_bmp3_24.bmp" becomes
// "im_bmp3_24_bmp".
std::string VariantName(const ::testing::TestParamInfo<TVariant>& info) {
  std::string name = info.param.File;
  for (char& c : name) {
    // The cast keeps a negative char out of isalnum, where it would be undefined.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TPictureVariant, ::testing::ValuesIn(kVariants), VariantName);

// JPEG loses detail, so only the size and the opaque fourth byte are checked, not the colours.
TEST(PictureRead, JpegKeepsItsSizeAndIsOpaque) {
  const TPictureResult read = ReadPictureFile(PicturePath("ref.jpg"));
  ASSERT_TRUE(read) << read.Reason;
  EXPECT_EQ(read.Picture.Kind, pkJpeg);
  EXPECT_EQ(read.Picture.Format, D3DFMT_X8R8G8B8);
  ASSERT_EQ(read.Picture.Levels.size(), 1u);
  ASSERT_EQ(read.Picture.Levels[0].size(), std::size_t{kWidth} * kHeight * 4);
  for (std::size_t i = 3; i < read.Picture.Levels[0].size(); i += 4) {
    EXPECT_EQ(read.Picture.Levels[0][i], 0xFF);
  }
}

// Each file's name starts with the error it must give.
TEST(PictureRead, BrokenFilesFailWithAReason) {
  const std::pair<std::string, TPictureError> prefixes[] = {
      {"invalid-", peInvalidData}, {"notsupported-", peNotSupported}, {"toolarge-", peTooLarge}};
  int files = 0;
  const std::filesystem::path folder = std::string(KARVEL_TEST_DATA) + "/pixwell/broken";
  // Every file in the folder must carry one of the prefixes, or the check below fails.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const auto prefix = std::find_if(std::begin(prefixes), std::end(prefixes),
                                     [&](const auto& p) { return name.starts_with(p.first); });
    ASSERT_NE(prefix, std::end(prefixes)) << "no expected error in the file name";
    // The bytes go through ReadPicture, so each file also passes through kind detection.
    const TPictureResult read = ReadPicture(ReadBytes(entry.path().string()));
    EXPECT_EQ(read.Error, prefix->second) << read.Reason;
    EXPECT_FALSE(read.Reason.empty());
    // A failure yields no levels at all.
    EXPECT_TRUE(read.Picture.Levels.empty());
    ++files;
  }
  // Keeps an empty or missing folder from passing unnoticed.
  EXPECT_GT(files, 40);
}

TEST(PictureRead, RleDataThatStopsEarlyLeavesTheRestAtPaletteIndexZero) {
  std::vector<std::uint8_t> bytes = ReadBytes(PicturePath("hand_rle8.bmp"));
  // 14 + 40 + 32 + 12 = 98 bytes. BMP stores rows bottom up, so the row that is kept is the
  // picture's last.
  const std::size_t firstRowEnd = 14 + 40 + 8 * 4 + 12;  // headers, palette, bottom row
  bytes.resize(firstRowEnd);
  const TPictureResult read = ReadBmp(bytes);
  ASSERT_TRUE(read) << read.Reason;
  const std::vector<std::uint8_t> reference = ReferenceTexels(rfColour);
  // The last row starts at 7 * 4 * 4 = 112 bytes.
  const std::size_t bottomRow = std::size_t{kWidth} * (kHeight - 1) * 4;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    // Bytes before it come from palette entry 0, which is black here, with alpha 0xFF.
    const std::uint8_t expected = i >= bottomRow ? reference[i] : (i % 4 == 3 ? 0xFF : 0);
    ASSERT_EQ(read.Picture.Levels[0][i], expected) << "byte " << i;
  }
}

// A bit-field BMP of one row, pixels of bytesPerPixel bytes, masks in a V3 header.
std::vector<std::uint8_t> BitFieldBmp(unsigned bytesPerPixel, const std::uint32_t (&masks)[4],
                                      const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> out;
  // Appends the low `bytes` bytes of v, least significant first.
  const auto put = [&out](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // Rows pad to a multiple of 4 bytes, so one 2-byte pixel gives 4.
  const std::uint32_t row = (static_cast<std::uint32_t>(pixels.size()) * bytesPerPixel + 3) / 4 * 4;
  out.insert(out.end(), {'B', 'M'});
  // File header: total size, a reserved word, and data offset 70 after both headers.
  put(14 + 56 + row, 4), put(0, 4), put(14 + 56, 4);
  // 56-byte info header, the width, height 1 and one plane.
  put(56, 4), put(static_cast<std::uint32_t>(pixels.size()), 4), put(1, 4), put(1, 2);
  // Bits per pixel, compression 3 for bit fields, the image size, then four zeroed fields.
  put(8 * bytesPerPixel, 2), put(3, 4), put(row, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  // Masks go in red, green, blue, alpha order.
  for (std::uint32_t m : masks) put(m, 4);
  for (std::uint32_t p : pixels) put(p, static_cast<int>(bytesPerPixel));
  while (out.size() < 14 + 56 + row) out.push_back(0);
  return out;
}

TEST(PictureRead, BitFieldChannelsScaleToEightBitsWithRounding) {
  struct TCase {
    unsigned BytesPerPixel;
    std::uint32_t Masks[4];
    std::uint32_t Pixel;
    std::uint8_t B, G, R, A;
  };
  // Each channel scales as value * 255 / max, rounded to nearest, so 16 * 255 / 31 = 131.6 becomes
  // 132. A zero alpha mask gives opaque 0xFF.
  const TCase cases[] = {
      // 565: red 16 of 31 -> 132, green 33 of 63 -> 134, blue 1 of 31 -> 8.
      {2, {0xF800, 0x07E0, 0x001F, 0}, 16u << 11 | 33u << 5 | 1u, 8, 134, 132, 0xFF},
      {2, {0xF800, 0x07E0, 0x001F, 0}, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF},
      // 4444 with alpha: 8 of 15 -> 136.
      {2, {0x0F00, 0x00F0, 0x000F, 0xF000}, 0x8F08, 136, 0, 0xFF, 136},
      // 2-10-10-10: 512 of 1023 -> 128, alpha 2 of 3 -> 170.
      {4,
       {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
       2u << 30 | 512u << 20 | 1023u,
       0xFF,
       0,
       128,
       170},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pixel);
    const TPictureResult read = ReadBmp(BitFieldBmp(c.BytesPerPixel, c.Masks, {c.Pixel}));
    ASSERT_TRUE(read) << read.Reason;
    // Expected bytes are in b, g, r, a order.
    EXPECT_EQ(read.Picture.Levels[0], (std::vector<std::uint8_t>{c.B, c.G, c.R, c.A}));
  }
}

TEST(PictureRead, KindComesFromTheContent) {
  const std::vector<std::uint8_t> tga = ReadBytes(PicturePath("ref.tga"));
  std::vector<std::uint8_t> badTga = tga;
  // Byte 2 of a TGA header is its image type.
  badTga[2] = 7;  // no such image type
  // TGA has no signature, so the changed ref.tga is unknown, as are one byte and no bytes at all.
  const std::pair<std::vector<std::uint8_t>, TPictureKind> cases[] = {
      {{'B', 'M', 0, 0}, pkBmp},
      {{'D', 'D', 'S', ' '}, pkDds},
      {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, pkPng},
      {{0xFF, 0xD8, 0xFF, 0xE0}, pkJpeg},
      {tga, pkTga},
      {badTga, pkUnknownKind},
      {{'B'}, pkUnknownKind},
      {{}, pkUnknownKind},
  };
  for (const auto& [bytes, kind] : cases) EXPECT_EQ(DetectPictureKind(bytes), kind);
}

TEST(PictureRead, FilesThatCannotBeReadAreNoFile) {
  // The empty name gives the folder itself, which is not a readable file either.
  for (const std::string& path : {PicturePath("no-such-picture.bmp"), PicturePath("")}) {
    const TPictureResult read = ReadPictureFile(path);
    EXPECT_EQ(read.Error, peNoFile);
    // The reason must name the path that failed.
    EXPECT_NE(read.Reason.find(path), std::string::npos) << read.Reason;
  }
}

}  // namespace
