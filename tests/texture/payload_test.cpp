// The payload layout, staging an entry into the two DDS files, and the DDS mip count.
#include "texture/payload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "pixwell/dxt.h"
#include "pixwell/picture.h"
#include "resdb/database.h"
#include "texture/stagingtest.h"
#include "texture/testpictures.h"

namespace karvel {
namespace {

using pixwell::D3DFMT_DXT1;
using pixwell::D3DFMT_DXT5;

// Each case lists the expected size of every level and of the whole payload. The sizes fit
// floor(w/4) * floor(h/4) blocks per level, raised to at least one block, and 4 bytes a texel for
// a raw level. For 100 x 60, level 1 is 50 x 30, giving 12 * 7 blocks of 8 = 672. Level 4 is 6 x
// 3, giving 1 * 0 blocks, which rises to one block, so 8.
TEST(PayloadLayout, LevelSizesPayloadSizesAndCounts) {
  struct TCase {
    std::uint32_t Block;
    std::int64_t W, H;
    std::vector<std::uint64_t> Levels;
    std::uint64_t Payload;
  };
  // The payload size adds 32 bytes after every level: the 256 x 256 DXT1 levels sum to 43704, and
  // 43704 + 9 * 32 = 43992. The count ends when the shorter side reaches 1, so 256 x 64 has 7
  // levels and 8 x 2 has 2. For 16384 x 16384 with 16-byte blocks, the 15 levels sum to 357913968,
  // plus 15 * 32 = 357914448.
  const TCase cases[] = {
      {8, 256, 256, {32768, 8192, 2048, 512, 128, 32, 8, 8, 8}, 43992},
      {16, 256, 256, {65536, 16384, 4096, 1024, 256, 64, 16, 16, 16}, 87696},
      {8, 256, 64, {8192, 2048, 512, 128, 32, 8, 8}, 11152},
      {8, 100, 60, {3000, 672, 144, 24, 8, 8}, 4048},
      {8, 1, 1, {8}, 40},
      {8, 8, 2, {8, 8}, 80},                                    // a side below 4 takes one block
      {0, 64, 64, {16384, 4096, 1024, 256, 64, 16, 4}, 22068},  // raw 32-bit
      {8, 0, 64, {}, 0},
      {8, 64, -5, {}, 0},
      {16, 16384, 16384, {}, 357914448},  // 64-bit sums; levels not listed
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) +
                 " b=" + std::to_string(c.Block));
    const std::vector<TPayloadLevel> walk = LevelWalk(c.Block, c.W, c.H);
    EXPECT_EQ(PayloadSize(c.Block, c.W, c.H), c.Payload);
    // Only the large case has a payload but no listed levels, so it checks the size alone. The
    // zero and negative cases carry on, so they also prove that the count is 0 and the walk is
    // empty.
    if (c.Payload != 0 && c.Levels.empty()) continue;
    EXPECT_EQ(MipLevelCount(c.W, c.H), static_cast<int>(c.Levels.size()));
    ASSERT_EQ(walk.size(), c.Levels.size());
    std::uint64_t offset = 0;
    for (std::size_t k = 0; k < walk.size(); ++k) {
      EXPECT_EQ(walk[k].Size, c.Levels[k]) << "level " << k;
      EXPECT_EQ(walk[k].Offset, offset) << "level " << k;
      EXPECT_EQ(walk[k].Width, static_cast<std::uint32_t>(c.W >> k));
      // A level starts after every earlier level and its 32 trailing bytes, so level 1 of 256 x
      // 256 DXT1 sits at 32768 + 32 = 32800.
      offset += c.Levels[k] + 32;
    }
  }
}

// The reason stays empty on success. A failure names the first bad field, with width checked
// before height, against the range 1 to 16384, or gives the format code as eight hex digits. Code
// 21 passes only when raw is allowed, and 22 fails even then.
TEST(PayloadLayout, HeaderChecks) {
  struct TCase {
    std::uint32_t Code;
    std::int32_t W, H;
    bool AllowRaw, Ok;
    const char* Reason;
  };
  const TCase cases[] = {
      {D3DFMT_DXT1, 1, 1, false, true, ""},
      {D3DFMT_DXT5, 16384, 16384, false, true, ""},
      {pixwell::D3DFMT_DXT3, 0, 4, false, false, "width 0 is outside 1 to 16384"},
      {pixwell::D3DFMT_DXT3, 4, -1, false, false, "height -1 is outside 1 to 16384"},
      {pixwell::D3DFMT_DXT3, 16385, 4, false, false, "width 16385 is outside 1 to 16384"},
      {21, 4, 4, false, false, "format code 0x00000015 is not a texture format"},
      {21, 4, 4, true, true, ""},
      {22, 4, 4, true, false, "format code 0x00000016 is not a texture format"},
  };
  for (const TCase& c : cases) {
    std::string reason;
    EXPECT_EQ(CheckPayloadHeader({c.Code, c.W, c.H}, reason, c.AllowRaw), c.Ok) << c.Reason;
    EXPECT_EQ(reason, c.Reason);
  }
  TPayloadHeader header;
  // The header takes 64 bytes, since the staging tests read levels from offset + 64, so 63 bytes
  // are too few to read it.
  EXPECT_FALSE(ReadPayloadHeader(std::vector<std::uint8_t>(63, 0), header));
}

// Builds a 128-byte DDS header with the magic at byte 0, the flags at byte 8 and the mip count at
// byte 28. The count is returned only when flag bit 0 is set, and 0 otherwise. A wrong magic, or
// fewer than 128 bytes, gives -1.
TEST(DdsMipCount, FromHeaderBytes) {
  auto header = [](std::uint32_t flags, std::uint32_t count) {
    std::vector<std::uint8_t> bytes(128, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    std::memcpy(bytes.data() + 8, &flags, 4);
    std::memcpy(bytes.data() + 28, &count, 4);
    return bytes;
  };
  EXPECT_EQ(ReadDdsMipCount(header(0x1007, 9)), 9);
  EXPECT_EQ(ReadDdsMipCount(header(0x1006, 9)), 0);  // flags bit 0 clear
  std::vector<std::uint8_t> wrongMagic = header(1, 9);
  wrongMagic[3] = 'X';
  EXPECT_EQ(ReadDdsMipCount(wrongMagic), -1);
  std::vector<std::uint8_t> cut = header(1, 9);
  cut.resize(127);
  EXPECT_EQ(ReadDdsMipCount(cut), -1);

  // The overload that takes a path reports a file it cannot open as exactly one message, and it
  // also returns -1.
  TRecorderMessages messages;
  EXPECT_EQ(ReadDdsMipCount(messages, "/nonexistent/x.dds"), -1);
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].second, "Error: /nonexistent/x.dds could not be opened");
}

// A level of the payload decoded on its own: its level-size bytes in a zeroed grid of
// whole blocks, one block row a pitch.
std::vector<std::uint8_t> DecodePayloadLevel(std::uint32_t format, const std::uint8_t* bytes,
                                             std::size_t available, std::uint32_t w,
                                             std::uint32_t h) {
  const std::size_t b = pixwell::dxt::BlockBytes(format);
  // The grid is at least one block wide and one block row high, so a level smaller than 4 texels
  // still fits. For 8 x 2 DXT1 the pitch is 2 * 8 = 16 bytes but the level size is 8, so its
  // second block stays zero.
  const std::size_t pitch = std::max<std::size_t>(1, (w + 3) / 4) * b;
  std::vector<std::uint8_t> grid(pitch * std::max<std::size_t>(1, (h + 3) / 4), 0);
  // Copying no more than the bytes available makes a payload cut short decode as zeros instead of
  // reading past the file.
  std::memcpy(grid.data(), bytes,
              std::min<std::size_t>(available, LevelSize(static_cast<std::uint32_t>(b), w, h)));
  std::vector<std::uint8_t> texels(std::size_t{w} * h * 4);
  // Texels come out at 4 bytes each with a row pitch of w * 4, which is the layout the preview
  // levels are compared against.
  pixwell::dxt::DecompressLevel(format, grid.data(), pitch, w, h, texels.data(), w * 4);
  return texels;
}

// Cache points the cache folder at a private folder before any staging happens. Messages is
// declared before Ops, so it is built first and can be handed to Ops. Each test needs a device,
// which SetUp makes.
struct StagingTest : ::testing::Test {
  test::TCacheScope Cache;
  test::TTempDir Dir;
  TRecorderMessages Messages;
  TTextureOps Ops{Messages};
  void SetUp() override {
    pixwell::HRESULT result;
    ASSERT_EQ(Ops.CreateDevice(result), dsOk);
  }
  // Looks the entry up through the database index and returns its data offset, or -1 when no entry
  // has that name.
  std::int32_t OffsetOf(const std::string& db, const std::string& name) {
    auto entry = FindResource(db, name, InfoHeaderFactoryForExtension("ibd"), Messages);
    return entry ? entry->DataOffset : -1;
  }
  // Every level of the preview file equals the payload's level decoded on its own.
  void ExpectPreviewMatchesPayload(const std::string& previewFile,
                                   const std::vector<std::uint8_t>& file, std::int32_t offset) {
    TPayloadHeader header;
    // The payload header at the entry's offset gives the format and size from which the level walk
    // is rebuilt.
    ASSERT_TRUE(ReadPayloadHeader(std::span(file).subspan(offset), header));
    const pixwell::TPictureResult preview = pixwell::ReadPictureFile(previewFile);
    ASSERT_TRUE(preview) << preview.Reason;
    EXPECT_EQ(preview.Picture.Format, pixwell::D3DFMT_A8R8G8B8);
    const auto walk = LevelWalk(BlockBytesOfCode(header.FormatCode), header.Width, header.Height);
    ASSERT_EQ(preview.Picture.Levels.size(), walk.size());
    // Levels start right after the 64-byte payload header.
    const std::size_t levelsAt = static_cast<std::size_t>(offset) + 64;
    for (const TPayloadLevel& level : walk) {
      const std::size_t at = levelsAt + level.Offset;
      // A level that starts past the end of the file has no bytes available, and its pointer is
      // clamped to the end, so it decodes from an all-zero grid.
      const std::size_t available = at < file.size() ? file.size() - at : 0;
      EXPECT_EQ(preview.Picture.Levels[level.Index],
                DecodePayloadLevel(header.FormatCode, file.data() + std::min(at, file.size()),
                                   available, level.Width, level.Height))
          << "level " << level.Index;
    }
  }
};

// Covers every DXT code plus narrow shapes. The 512 x 16 walk stops after 5 levels because its
// short side reaches 1, and 2 x 32 starts narrower than one block.
TEST_F(StagingTest, EveryDxtKindStagesAsItsPayloadDecodes) {
  const std::string db = Dir / "kinds.ibd";
  const std::vector<test::TTextureEntry> entries = {
      {"t.dxt1", D3DFMT_DXT1, 64, 32},          {"t.dxt2", pixwell::D3DFMT_DXT2, 32, 32},
      {"t.dxt3", pixwell::D3DFMT_DXT3, 16, 64}, {"t.dxt4", pixwell::D3DFMT_DXT4, 8, 8},
      {"t.dxt5", D3DFMT_DXT5, 100, 60},         {"t.narrow", D3DFMT_DXT1, 512, 16},
      {"t.dxt5narrow", D3DFMT_DXT5, 2, 32},
  };
  test::WriteTextureDatabase(db, entries);
  const std::vector<std::uint8_t> file = test::ReadBytes(db);
  for (const test::TTextureEntry& e : entries) {
    SCOPED_TRACE(e.Name);
    std::string previewFile;
    const std::int32_t offset = OffsetOf(db, e.Name);
    ASSERT_TRUE(LoadPreviewTexture(Ops, db, offset, previewFile));
    // The preview always goes to the same per-process temporary name, whatever the entry.
    EXPECT_EQ(previewFile, PreviewTempFileName());
    ExpectPreviewMatchesPayload(previewFile, file, offset);
    // The compressed staging file holds the texture as stored, with the full chain.
    const pixwell::TPictureResult stored = pixwell::ReadPictureFile(StagingDdsFileName());
    ASSERT_TRUE(stored) << stored.Reason;
    EXPECT_EQ(stored.Picture.Format, e.FormatCode);
    // The stored file is compared with FullChainLevels of the size, not with the payload's own
    // level count that the preview follows.
    EXPECT_EQ(stored.Picture.Levels.size(), pixwell::FullChainLevels(e.Width, e.Height));
  }
  EXPECT_TRUE(Messages.Shown.empty());
}

TEST_F(StagingTest, PayloadCutShortReadsAsZerosNeverPastTheFile) {
  const std::string db = Dir / "cut.ibd";
  test::WriteTextureDatabase(db, {{"t.cut", D3DFMT_DXT5, 64, 64}});
  std::vector<std::uint8_t> file = test::ReadBytes(db);
  const std::int32_t offset = OffsetOf(db, "t.cut");
  // Level 0 of a 64 x 64 DXT5 texture is 16 * 16 blocks of 16 = 4096 bytes, so cutting the file
  // 2000 bytes after the header ends it inside level 0. Staging must still succeed, with the
  // missing bytes decoding as zeros.
  file.resize(static_cast<std::size_t>(offset) + 64 + 2000);  // inside level 0
  test::WriteBytes(db, file);
  std::string previewFile;
  ASSERT_TRUE(LoadPreviewTexture(Ops, db, offset, previewFile));
  ExpectPreviewMatchesPayload(previewFile, file, offset);
}

// Patches one 32-bit field of a valid header at a time: the format code at byte 1, the width at
// byte 17 and the height at byte 21. Every case must fail without touching previewFile, leave
// neither staging file behind and show no message.
TEST_F(StagingTest, HostileHeadersStageNothing) {
  const std::string db = Dir / "bad.ibd";
  test::WriteTextureDatabase(db, {{"t.ok", D3DFMT_DXT1, 8, 8}});
  const std::vector<std::uint8_t> good = test::ReadBytes(db);
  const std::int32_t offset = OffsetOf(db, "t.ok");
  auto patched = [&](std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = good;
    std::memcpy(bytes.data() + offset + at, &value, 4);
    return bytes;
  };
  struct TCase {
    const char* What;
    std::vector<std::uint8_t> File;
    std::int64_t Offset;
  };
  // 0xFFFFFFF0 reads as -16 when signed. Code 21 is refused here, although CheckPayloadHeader
  // accepts it when raw is allowed. A header cut to 40 of its 64 bytes, an offset past the end and
  // a negative offset must all fail before anything is read.
  const TCase cases[] = {
      {"width 0", patched(17, 0), offset},
      {"negative height", patched(21, 0xFFFFFFF0u), offset},
      {"huge width", patched(17, 0x7FFFFFFFu), offset},
      {"side 16385", patched(21, 16385), offset},
      {"raw code", patched(1, 21), offset},
      {"unknown code", patched(1, 0x12345678u), offset},
      {"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + offset + 40),
       offset},
      {"offset past the end", good, static_cast<std::int64_t>(good.size()) + 10},
      {"negative offset", good, -5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Every case rewrites the same database file, so the entry offset found once still applies.
    test::WriteBytes(db, c.File);
    std::string previewFile = "unchanged";
    EXPECT_FALSE(LoadPreviewTexture(Ops, db, c.Offset, previewFile));
    EXPECT_EQ(previewFile, "unchanged");
    EXPECT_FALSE(std::filesystem::exists(PreviewTempFileName()));
    EXPECT_FALSE(std::filesystem::exists(StagingDdsFileName()));
  }
  EXPECT_TRUE(Messages.Shown.empty());
}

// A missing file and a folder each fail with one message, and only the text of the first message
// is checked.
TEST_F(StagingTest, DatabaseThatCannotBeOpened) {
  std::string previewFile;
  EXPECT_FALSE(LoadPreviewTexture(Ops, Dir / "missing.ibd", 0, previewFile));
  EXPECT_FALSE(LoadPreviewTexture(Ops, Dir.Path(), 0, previewFile));  // a folder
  ASSERT_EQ(Messages.Shown.size(), 2u);
  EXPECT_EQ(Messages.Shown[0].second,
            "Error: " + (Dir / "missing.ibd") + " could not be opened for reading");
}

// The staging names carry the process id, so separate processes use separate files.
TEST_F(StagingTest, StagingFilesArePerProcessInTheCacheAndRemoved) {
  const std::string db = Dir / "one.ibd";
  test::WriteTextureDatabase(db, {{"t", D3DFMT_DXT1, 16, 16}});
  std::string previewFile;
  ASSERT_TRUE(LoadPreviewTexture(Ops, db, OffsetOf(db, "t"), previewFile));
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(previewFile, Cache.Folder() + "karvel-" + pid + ".tmp");
  EXPECT_EQ(StagingDdsFileName(), Cache.Folder() + "karvel-" + pid + ".dds");
  // Replaced by a new file each time: no temporary file stays behind.
  ASSERT_TRUE(LoadPreviewTexture(Ops, db, OffsetOf(db, "t"), previewFile));
  // The two entries are the .tmp and the .dds files.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Cache.Folder()), {}), 2);
  // Deletes both names; the fixture's TCacheScope also calls this on teardown.
  RemoveStagingFiles();
  EXPECT_FALSE(std::filesystem::exists(previewFile));
  EXPECT_FALSE(std::filesystem::exists(Cache.Folder() + "karvel-" + pid + ".dds"));
}

TEST_F(StagingTest, TraceLinesOfTheLevelWalk) {
  const std::string db = Dir / "trace.ibd";
  test::WriteTextureDatabase(db, {{"t", D3DFMT_DXT1, 256, 64}});
  std::vector<std::string> lines;
  SetTextureTraceSink([&](const std::string& line) { lines.push_back(line); });
  std::string previewFile;
  const bool staged = LoadPreviewTexture(Ops, db, OffsetOf(db, "t"), previewFile);
  // The sink is cleared before any assertion can return early, because the lambda holds a
  // reference to the local vector lines.
  SetTextureTraceSink(nullptr);
  ASSERT_TRUE(staged);
  ASSERT_EQ(lines.size(), 1u + 2 * 7);
  EXPECT_EQ(lines[0], "Mip map levels: 9");
  EXPECT_EQ(lines[1], "Mipmap 0 offset: 0x00123840 (256 x 64)");
  EXPECT_EQ(lines[2], "bytes read: 8192");
  EXPECT_EQ(lines[3], "Mipmap 1 offset: 0x00125860 (128 x 32)");  // 8192 + 32 further
  // Level 6 lies 11112 bytes after level 0: the levels before it sum to 8192 + 2048 + 512 + 128 +
  // 32 + 8 = 10920, plus 6 * 32 = 192.
  EXPECT_EQ(lines[13], "Mipmap 6 offset: 0x001263a8 (4 x 1)");    // 11112 further
}

// The cache home is pointed at a plain file, so the cache folder cannot be made. Two loads must
// give a single error, so the failure is reported once rather than on every call. TCacheScope
// restores the saved environment on teardown.
TEST_F(StagingTest, CacheFolderThatCannotBeMadeSaysSoOnce) {
  test::WriteFile(Dir / "blocker", "a file where the cache folder should be");
  TEnvironment env = CurrentEnvironment();
  env.XdgCacheHome = Dir / "blocker";
  SetCurrentEnvironment(env);
  std::string previewFile;
  EXPECT_FALSE(LoadPreviewTexture(Ops, Dir / "any.ibd", 0, previewFile));
  EXPECT_FALSE(LoadPreviewTexture(Ops, Dir / "any.ibd", 0, previewFile));
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkError);
  EXPECT_NE(Messages.Shown[0].second.find("cache folder"), std::string::npos);
}

}  // namespace
}  // namespace karvel
