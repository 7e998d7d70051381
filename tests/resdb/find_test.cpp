// Looking up one entry by name, and what the three operations say about files that are
// missing or cannot be opened.
#include "pixwell/engine.h"
#include "resdb_test_support.h"
#include "tools/samplegame/samplegame.h"

namespace karvel::test {
namespace {

using samplegame::BuildOtherPayload;
using samplegame::TSampleEntry;

// Each test starts from a database written at FPath with record size 304, the size the "ibd"
// reader uses. Its four entries include two names that differ only in ASCII case, and one name
// with the non-ASCII byte 0xC9.
class FindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<TSampleEntry> entries = {
        {"Textures.Walls.Brick01", BuildOtherPayload(pixwell::D3DFMT_DXT1, "")},
        {"Textures.Posters.Notice", BuildOtherPayload(pixwell::D3DFMT_DXT5, "")},
        {"textures.posters.NOTICE", BuildOtherPayload(21, "")},
        {"Sounds.Caf\xC9", BuildOtherPayload(2, "")},
    };
    std::string error;
    // ASSERT_TRUE in SetUp ends the test before its body runs, so no case ever reads a database
    // that failed to write.
    ASSERT_TRUE(samplegame::WriteDatabase(FPath, 304, entries, &error)) << error;
  }
  TTempDir FDir;
  // Members are initialised in declaration order, so FDir must stay above FPath, whose initialiser
  // builds on it.
  std::string FPath = FDir / "Common.ibd";
  TRecorderMessages FMessages;
};

TEST_F(FindTest, FirstMatchInFileOrderWithoutRegardToAsciiCase) {
  struct TRow {
    const char* Search;
    const char* Found;  // null: no entry
    int Kind;
    std::uint32_t Code;
  };
  // The lower-case posters search matches both case variants and must return the earlier one in
  // the file. 0xE9 differs from 0xC9 only by the bit that folds ASCII case, yet it must not match.
  // A prefix or a trailing space misses, because the whole name is compared.
  const TRow rows[] = {
      {"Textures.Walls.Brick01", "Textures.Walls.Brick01", rkDXT1, kNoFormatCode},
      {"TEXTURES.WALLS.BRICK01", "Textures.Walls.Brick01", rkDXT1, kNoFormatCode},
      {"textures.posters.notice", "Textures.Posters.Notice", rkDXT5, kNoFormatCode},
      {"sounds.caf\xC9", "Sounds.Caf\xC9", rkUnknown, 2},
      {"Sounds.Caf\xE9", nullptr, 0, 0},  // only ASCII letters fold
      {"Textures.Walls.Brick0", nullptr, 0, 0},
      {"Textures.Walls.Brick01 ", nullptr, 0, 0},
      {"", nullptr, 0, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Search);
    const auto found =
        FindResource(FPath, row.Search, InfoHeaderFactoryForExtension("ibd"), FMessages);
    if (!row.Found) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, row.Found);
    EXPECT_EQ(found->Kind, row.Kind);
    EXPECT_EQ(found->FormatCode, row.Code);
  }
  // A hit or a miss is silent; only a file that cannot be opened produces a message.
  EXPECT_TRUE(FMessages.Shown.empty());
}

TEST_F(FindTest, MissingFileIsSilentForLoadingAndReportedByFind) {
  const std::string missing = FDir / "Gone.ibd";
  TResourceList list;
  list.push_back(std::make_unique<TDXResource>("Kept", 0));
  // A missing file leaves the list as it was, and both calls return false without a message.
  EXPECT_FALSE(LoadResourceIndex(missing, InfoHeaderFactoryForExtension("ibd"), list, FMessages));
  EXPECT_FALSE(DetectResourceKinds(missing, list, FMessages));
  EXPECT_TRUE(FMessages.Shown.empty());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Kind, rkUnknown);
  EXPECT_EQ(list[0]->FormatCode, kNoFormatCode);

  // Find is the one call of the three that reports a missing file.
  EXPECT_EQ(FindResource(missing, "Kept", InfoHeaderFactoryForExtension("ibd"), FMessages),
            nullptr);
  const decltype(FMessages.Shown) expected = {
      {mkError, "Error: cannot open " + missing + " for reading."}};
  EXPECT_EQ(FMessages.Shown, expected);
}

// A folder exists but is no database: it cannot be opened for reading on any account.
TEST_F(FindTest, PathThatCannotBeOpenedIsReportedAndChangesNothing) {
  // A folder fails differently from a missing file. Load and Detect each report the same loadText,
  // so two identical errors come first, and Find adds its own wording third.
  const std::string folder = FDir / "Folder.ibd";
  std::filesystem::create_directory(folder);
  TResourceList list;
  list.push_back(std::make_unique<TDXResource>("Kept", 0));
  EXPECT_FALSE(LoadResourceIndex(folder, InfoHeaderFactoryForExtension("ibd"), list, FMessages));
  EXPECT_FALSE(DetectResourceKinds(folder, list, FMessages));
  EXPECT_EQ(FindResource(folder, "Kept", InfoHeaderFactoryForExtension("ibd"), FMessages), nullptr);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->Name, "Kept");
  const std::string loadText = "Error: " + folder + " could not be opened for reading";
  const decltype(FMessages.Shown) expected = {
      {mkError, loadText},
      {mkError, loadText},
      {mkError, "Error: cannot open " + folder + " for reading."}};
  EXPECT_EQ(FMessages.Shown, expected);
}

// Classifying on its own (the second pass of a load) follows the file as it is now.
TEST_F(FindTest, DetectResourceKindsReclassifiesEveryEntry) {
  TResourceList list;
  ASSERT_TRUE(LoadResourceIndex(FPath, InfoHeaderFactoryForExtension("ibd"), list, FMessages));
  ASSERT_EQ(list.size(), 4u);
  // The offset 1 << 30 (1073741824) lies far past the end of the file, so this entry's payload
  // cannot be read.
  list.push_back(std::make_unique<TDXResource>("PastTheEnd", 1 << 30));
  // This kind is set by hand and must be overwritten by what the file says.
  list[0]->Kind = rkRaw;
  ASSERT_TRUE(DetectResourceKinds(FPath, list, FMessages));
  EXPECT_EQ(list[0]->Kind, rkDXT1);
  EXPECT_EQ(list[2]->Kind, rkRaw);
  // The index holds entry 2 with code 21, which reads as rkRaw. The appended entry with no
  // readable payload gets rkUnknown and no format code.
  EXPECT_EQ(list[4]->Kind, rkUnknown);
  EXPECT_EQ(list[4]->FormatCode, kNoFormatCode);
  EXPECT_TRUE(FMessages.Shown.empty());
}

}  // namespace
}  // namespace karvel::test
