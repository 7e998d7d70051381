// The sample game generator: the prefix it writes, the payload layout of its textures,
// and that the index reader lists its databases with every kind of entry.
#include "tools/samplegame/samplegame.h"

#include <cmath>
#include <set>

#include "pixwell/dxt.h"
#include "pixwell/engine.h"
#include "resdb_test_support.h"

namespace karvel::test {
namespace {

namespace sg = samplegame;
namespace fs = std::filesystem;

// SetUp writes a complete sample game into FDir for the user "tester". Text reads a file below
// that folder.
class SampleGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sg::WriteSampleGame(FDir.Path(), "tester", &error)) << error;
  }
  std::string Text(const std::string& relative) const { return ReadFile(FDir / relative); }
  TTempDir FDir;
};

TEST_F(SampleGameTest, EveryDatabaseListsAsGeneratedAndEachGameHasEveryKind) {
  std::set<int> kindsDX2, kindsThief3;
  for (const sg::TSampleDatabase& db : sg::SampleDatabases()) {
    SCOPED_TRACE(db.RelativePath);
    const std::string path = FDir / db.RelativePath;
    TRecorderMessages messages;
    TResourceList list;
    // The extension loses its leading dot before the lookup, so "Common.ibd" asks for "ibd".
    ASSERT_TRUE(LoadResourceIndex(
        path, InfoHeaderFactoryForExtension(fs::path(path).extension().string().substr(1)), list,
        messages));
    ASSERT_EQ(list.size(), db.Entries.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i]->Name, db.Entries[i].Name);
      (db.HeaderSize == sg::kDX2HeaderSize ? kindsDX2 : kindsThief3).insert(list[i]->Kind);
    }
  }
  // Across all of one game's databases, the kinds seen must be exactly the values 0 to 7, no more
  // and no fewer.
  const std::set<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(kindsDX2, all);
  EXPECT_EQ(kindsThief3, all);
}

TEST_F(SampleGameTest, PrefixHasRegistryDriveLinkAndUserFiles) {
  const std::string reg = Text("system.reg");
  // rfind with position 0 returns 0 only when the text starts with the given line.
  EXPECT_EQ(reg.rfind("WINE REGISTRY Version 2\n", 0), 0u);
  // Each backslash pair in the file text appears as four backslashes in this source.
  EXPECT_NE(reg.find("[Software\\\\Wow6432Node\\\\Ion Storm\\\\Deus Ex - Invisible War] "),
            std::string::npos);
  EXPECT_NE(reg.find("\"ION_ROOT_PC\"=\"C:\\\\Games\\\\Deus Ex Invisible War\\\\\"\n"),
            std::string::npos);
  EXPECT_NE(reg.find("[Software\\\\Wow6432Node\\\\Ion Storm\\\\Thief - Deadly Shadows] "),
            std::string::npos);
  EXPECT_NE(reg.find("\"ION_ROOT\"=\"C:\\\\Games\\\\Thief Deadly Shadows\\\\\"\n"),
            std::string::npos);
  // The drive link is relative. The directory check below reaches drive_c through it.
  EXPECT_EQ(fs::read_symlink(FDir / "dosdevices/c:"), "../drive_c");
  EXPECT_TRUE(
      fs::is_directory(FDir / "dosdevices/c:/Games/Thief Deadly Shadows/Content/T3/Maps"));

  for (const std::string& ini :
       {std::string(sg::kDX2InstallDir) + "System/DX2UI.ini",
        std::string(sg::kDX2InstallDir) + "System/Default.ini",
        std::string("drive_c/users/tester/Documents/Deus Ex - Invisible War/User.ini")}) {
    SCOPED_TRACE(ini);
    const std::string text = Text(ini);
    ASSERT_FALSE(text.empty());
    // Every LF must follow a CR, so the files use CRLF line ends. An LF at byte 0 fails too.
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
      ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
    }
  }
}

// A second run into another folder must give byte-identical databases and registry, so the output
// depends only on what the generator is given.
TEST_F(SampleGameTest, OutputIsTheSameOnEveryRun) {
  TTempDir again;
  std::string error;
  ASSERT_TRUE(sg::WriteSampleGame(again.Path(), "tester", &error)) << error;
  for (const sg::TSampleDatabase& db : sg::SampleDatabases()) {
    EXPECT_EQ(ReadFile(FDir / db.RelativePath), ReadFile(again / db.RelativePath))
        << db.RelativePath;
  }
  EXPECT_EQ(ReadFile(FDir / "system.reg"), ReadFile(again / "system.reg"));
}

// The top byte is widened before the shift by 24. Without that, a byte of 0x80 or more would be
// shifted inside an int.
std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16 |
         static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

// Payload sizes: the 64-byte header plus every level of the walk with its 32-byte gap.
TEST(TexturePayload, SizeFollowsTheLevelRule) {
  struct TRow {
    std::uint32_t Code, Width, Height;
    std::size_t LevelsAndGaps;
  };
  // For example, DXT1 at 256x256 has nine levels of 8-byte 4x4 blocks, from 32768 bytes down to 8,
  // totalling 43704. Adding 9 × 32 = 288 for the gaps gives 43992. DXT5 uses 16-byte blocks, so it
  // needs twice the block bytes plus the same gaps.
  const TRow rows[] = {
      {pixwell::D3DFMT_DXT1, 256, 256, 43992},
      {pixwell::D3DFMT_DXT5, 256, 256, 87696},
      {pixwell::D3DFMT_DXT1, 256, 64, 11152},
      {pixwell::D3DFMT_DXT1, 100, 60, 4048},
      {pixwell::D3DFMT_DXT1, 1, 1, 40},
      {pixwell::D3DFMT_DXT3, 64, 128, 11168},
      {21, 64, 64, 21844 + 7 * 32},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.Width) + "x" + std::to_string(row.Height));
    const sg::TPicture picture = sg::MakePicture(sg::ptNoise, sg::asSoft, row.Width, row.Height, 7);
    const std::vector<std::uint8_t> payload = sg::BuildTexturePayload(row.Code, picture);
    EXPECT_EQ(payload.size(), 64 + row.LevelsAndGaps);
    // The header stores the code at byte 1, the width at byte 17 and the height at byte 21.
    EXPECT_EQ(U32At(payload, 1), row.Code);
    EXPECT_EQ(U32At(payload, 17), row.Width);
    EXPECT_EQ(U32At(payload, 21), row.Height);
  }
}

// Each texel packs channel c in bits 8c to 8c + 7, and the decoded buffer holds 4 bytes per texel
// in the same channel order. A zero error returns 99 rather than dividing by zero.
double Psnr(const sg::TPicture& picture, const std::vector<std::uint8_t>& decoded) {
  double sum = 0;
  for (std::size_t i = 0; i < picture.Texels.size(); ++i) {
    for (int c = 0; c < 4; ++c) {
      const double d =
          static_cast<double>((picture.Texels[i] >> (8 * c)) & 0xFF) - decoded[4 * i + c];
      sum += d * d;
    }
  }
  const double mse = sum / (4.0 * static_cast<double>(picture.Texels.size()));
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Level 0 right after the header, level 1 after level 0 and its gap: both decode to the
// picture and its halving.
TEST(TexturePayload, LevelsDecodeToThePicture) {
  for (const std::uint32_t code :
       {pixwell::D3DFMT_DXT1, pixwell::D3DFMT_DXT3, pixwell::D3DFMT_DXT5}) {
    SCOPED_TRACE(code);
    // DXT1 keeps one bit of alpha, so it gets an opaque picture.
    const sg::TPicture picture = sg::MakePicture(
        sg::ptGradient, code == pixwell::D3DFMT_DXT1 ? sg::asOpaque : sg::asRamp, 64, 32, 3);
    const sg::TPicture half = sg::HalvePicture(picture);
    const std::vector<std::uint8_t> payload = sg::BuildTexturePayload(code, picture);
    const std::size_t block = code == pixwell::D3DFMT_DXT1 ? 8 : 16;
    std::vector<std::uint8_t> level0(64 * 32 * 4), level1(32 * 16 * 4);
    pixwell::dxt::DecompressLevel(code, payload.data() + 64, 16 * block, 64, 32, level0.data(),
                                  64 * 4);
    // A 64x32 level holds 16 × 8 blocks. Level 1 therefore starts after the 64-byte header, those
    // blocks, and the 32-byte gap.
    const std::size_t level1At = 64 + 16 * 8 * block + 32;
    pixwell::dxt::DecompressLevel(code, payload.data() + level1At, 8 * block, 32, 16, level1.data(),
                                  32 * 4);
    EXPECT_GT(Psnr(picture, level0), 30);
    // The halved level is held to a lower bound than level 0.
    EXPECT_GT(Psnr(half, level1), 24);
  }
  const sg::TPicture picture = sg::MakePicture(sg::ptGradient, sg::asRamp, 64, 32, 3);
  const sg::TPicture half = sg::HalvePicture(picture);
  const std::vector<std::uint8_t> raw = sg::BuildTexturePayload(21, picture);
  // Code 21 stores texels unchanged. The first word after the header is texel 0, and level 1
  // starts after 64 × 32 × 4 bytes plus the gap.
  EXPECT_EQ(U32At(raw, 64), picture.Texels[0]);
  EXPECT_EQ(U32At(raw, 64 + 64 * 32 * 4 + 32), half.Texels[0]);
}

}  // namespace
}  // namespace karvel::test
