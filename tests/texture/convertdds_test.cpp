// Pictures to DDS files beside them.
#include "texture/convertdds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pixwell/picture.h"
#include "texture/testpictures.h"

namespace karvel {
namespace {

using test::Gradient;
using test::MakeBmp24;
using test::WriteBytes;

TEST(DdsNameForTest, ReplacesOnlyTheLastExtensionOfTheFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"/m/wall.bmp", "/m/wall.dds"},
      {"/m/wall.old.bmp", "/m/wall.old.dds"},
      {"/m/wall", "/m/wall.dds"},
      {"/m/v1.2/wall", "/m/v1.2/wall.dds"},
      {"/m/v1.2/wall.BMP", "/m/v1.2/wall.dds"},
      {"wall.bmp", "wall.dds"},
      {"/m/wall.dds", "/m/wall.dds"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DdsNameFor(in), out) << in;
}

struct TConvertDdsTest : test::TScratchTest {
  TRecorderMessages Messages;
  TTextureOps Ops{Messages};
  void SetUp() override {
    pixwell::HRESULT result;
    ASSERT_EQ(Ops.CreateDevice(result), dsOk);
  }
};

TEST_F(TConvertDdsTest, BrokenPictureInTheMiddleDoesNotStopTheOthers) {
  const std::string names[] = {Path("a.bmp"), Path("b.bmp"), Path("c.bmp")};
  WriteBytes(names[0], MakeBmp24(8, 8, Gradient));
  WriteBytes(names[1], {'B', 'M', 9, 9, 9, 9, 9, 9});
  WriteBytes(names[2], MakeBmp24(5, 3, Gradient));
  std::vector<bool> done;
  for (const std::string& name : names)
    done.push_back(ConvertBmpToDds(Ops, name, DdsNameFor(name)));
  EXPECT_EQ(done, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(std::filesystem::exists(Path("a.dds")));
  EXPECT_FALSE(std::filesystem::exists(Path("b.dds")));
  EXPECT_TRUE(std::filesystem::exists(Path("c.dds")));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].second.rfind("Load image on texture failed, code: ", 0), 0u);

  // A picture that is gone is skipped without a word.
  EXPECT_FALSE(ConvertBmpToDds(Ops, Path("gone.bmp"), Path("gone.dds")));
  EXPECT_EQ(Messages.Shown.size(), 1u);
}

TEST_F(TConvertDdsTest, WritesTheFullChainInTheChosenFormat) {
  const std::string picture = Path("wall.old.bmp");
  WriteBytes(picture, MakeBmp24(256, 128, Gradient));
  ASSERT_TRUE(ConvertBmpToDds(Ops, picture, DdsNameFor(picture)));
  const pixwell::TPictureResult dds = pixwell::ReadPictureFile(Path("wall.old.dds"));
  ASSERT_TRUE(dds) << dds.Reason;
  EXPECT_EQ(dds.Picture.Format, pixwell::D3DFMT_DXT1);
  EXPECT_EQ(dds.Picture.Width, 256u);
  EXPECT_EQ(dds.Picture.Height, 128u);
  ASSERT_EQ(dds.Picture.Levels.size(), 9u);
  EXPECT_EQ(dds.Picture.Levels[7].size(), 8u);  // 2x1
  EXPECT_EQ(dds.Picture.Levels[8].size(), 8u);  // 1x1

  // Again, over the same name and as 32-bit texels: the file is replaced.
  ASSERT_TRUE(ConvertBmpToDds(Ops, picture, DdsNameFor(picture), pixwell::D3DFMT_A8R8G8B8));
  const pixwell::TPictureResult argb = pixwell::ReadPictureFile(Path("wall.old.dds"));
  ASSERT_TRUE(argb) << argb.Reason;
  EXPECT_EQ(argb.Picture.Format, pixwell::D3DFMT_A8R8G8B8);
  const test::TRgb p = Gradient(10, 20);
  const std::uint8_t* texel = argb.Picture.Levels[0].data() + (20 * 256 + 10) * 4;
  EXPECT_EQ((std::vector<std::uint8_t>{texel, texel + 4}),
            (std::vector<std::uint8_t>{p.b, p.g, p.r, 255}));
  EXPECT_TRUE(Messages.Shown.empty());
}

#if defined(__SANITIZE_ADDRESS__)
#define KARVEL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KARVEL_TEST_ASAN 1
#endif
#endif
#ifndef KARVEL_TEST_ASAN
#define KARVEL_TEST_ASAN 0
#endif

// Resident memory in KiB from /proc/self/status (VmRSS now, VmHWM the peak); 0 when the
// kernel does not tell.
long StatusKib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  }
  return 0;
}

// A conversion holds the picture's texture and one more copy of at most its size, never
// the picture file or the DDS file as a whole besides: the peak stays within three times
// the level-0 A8R8G8B8 size plus a little, for 24-bit (X8R8G8B8) pictures as well.
TEST_F(TConvertDdsTest, PeakMemoryStaysWithinThreeLevelZeroCopies) {
#if KARVEL_TEST_ASAN
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine and adds shadow memory";
#endif
  constexpr std::uint32_t kSide = 4096;
  const std::string picture = Path("big.bmp");
  WriteBytes(picture, MakeBmp24(kSide, kSide, Gradient));
  const long levelZeroKib = long{kSide} * kSide * 4 / 1024;
  for (const std::uint32_t format : {pixwell::D3DFMT_DXT1, pixwell::D3DFMT_A8R8G8B8}) {
    // Writing 5 resets the peak to the current size.
    if (!(std::ofstream("/proc/self/clear_refs") << "5") || StatusKib("VmHWM:") == 0)
      GTEST_SKIP() << "the peak resident size cannot be reset here";
    const long before = StatusKib("VmRSS:");
    ASSERT_TRUE(ConvertBmpToDds(Ops, picture, Path("big.dds"), format));
    const long used = StatusKib("VmHWM:") - before;
    EXPECT_LE(used, 3 * levelZeroKib + 16 * 1024)
        << "format " << format << ": " << used / 1024 << " MiB";
  }
}

}  // namespace
}  // namespace karvel
