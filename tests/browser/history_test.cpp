/*
 * Tests THistory and the functions that keep it in an INI section. Add keeps at most seven
 * distinct names, oldest first. CanStoreHistoryName and KeepsStoredHistory decide which names and
 * sections may be stored, and HistoryCaption doubles ampersands. SaveHistory writes a section as
 * keys numbered from 1, and LoadHistory reads the values back in file order.
 */
#include "browser/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/tempdir.h"

namespace karvel {
namespace {

std::vector<std::string> Names(std::initializer_list<const char*> names) {
  return {names.begin(), names.end()};
}

// Calls Add once per name in order, so the cases below exercise Add's ordering, its duplicate
// handling and its limit of seven.
THistory Filled(std::initializer_list<const char*> names) {
  THistory history;
  for (const char* name : names) history.Add(name);
  return history;
}

TEST(History, KeepsTheLastSevenDistinctNamesOldestFirst) {
  struct TCase {
    const char* What;
    std::initializer_list<const char*> Added;
    std::vector<std::string> Expected;
  };
  // A repeated name adds nothing and keeps its first place. A full list of seven therefore stays
  // as it is rather than dropping its oldest name.
  const TCase cases[] = {
      {"eight names drop the first",
       {"a", "b", "c", "d", "e", "f", "g", "h"},
       Names({"b", "c", "d", "e", "f", "g", "h"})},
      {"a name again keeps its place", {"a", "b", "c", "a", "b"}, Names({"a", "b", "c"})},
      {"letter case counts", {"Foo", "foo", "FOO"}, Names({"Foo", "foo", "FOO"})},
      {"a duplicate of a full list drops nothing",
       {"a", "b", "c", "d", "e", "f", "g", "d"},
       Names({"a", "b", "c", "d", "e", "f", "g"})},
      {"names keep their ampersands", {"R&D", "RD"}, Names({"R&D", "RD"})},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Filled(c.Added).Names(), c.Expected) << c.What;
  }
}

TEST(History, StoresOnlyNamesThatReadBackAsWritten) {
  struct TCase {
    std::string Name;
    bool Stored;
  };
  // Refused: empty names, control characters, a leading or trailing blank, and names wrapped whole
  // in one kind of quote. A lone quote passes, and 2047 characters is the longest accepted.
  const TCase cases[] = {
      {"wall_01", true},
      {"R&D sign", true},
      {"caf\xe9", true},
      {"", false},
      {"two\nlines", false},
      {"car\rriage", false},
      {"tab\there", false},
      {std::string("nul\0x", 5), false},
      {" padded", false},
      {"padded ", false},
      {"\"quoted\"", false},
      {"'quoted'", false},
      {"\"half", true},
      {std::string(2047, 'x'), true},
      {std::string(2048, 'x'), false},
  };
  for (const TCase& c : cases) EXPECT_EQ(CanStoreHistoryName(c.Name), c.Stored) << c.Name;

  // An empty section name and General, compared without regard to case, never keep a history.
  EXPECT_FALSE(KeepsStoredHistory(""));
  EXPECT_FALSE(KeepsStoredHistory("General"));
  EXPECT_FALSE(KeepsStoredHistory("gEnErAl"));
  EXPECT_TRUE(KeepsStoredHistory("MainMenu_GFXALL"));
}

TEST(History, CaptionDoublesEveryAmpersand) {
  EXPECT_EQ(HistoryCaption("R&D"), "R&&D");
  EXPECT_EQ(HistoryCaption("&&x&"), "&&&&x&&");
  EXPECT_EQ(HistoryCaption("plain"), "plain");
}

class HistoryFileTest : public ::testing::Test {
 protected:
  test::TTempDir Dir;
  TIniFile File{Dir / "karvel.ini"};
};

TEST_F(HistoryFileTest, RoundTripsEveryStorableNameAndRewritesTheSectionWhole) {
  test::WriteFile(File.Path(),
                  "[General]\r\nExportFolder=/home/m\r\n[Level1]\r\n1=old\r\n9=older\r\n"
                  "[Level2]\r\n1=other\r\n");
  // The padded name cannot be stored and is skipped, so the other four are numbered 1 to 4 with no
  // gap.
  const THistory history = Filled({"wall", "R&D", "caf\xe9", " padded", "floor"});
  ASSERT_TRUE(SaveHistory(File, "Level1", history));
  EXPECT_EQ(File.ReadSectionValues("Level1"), Names({"1=wall", "2=R&D", "3=caf\xe9", "4=floor"}));
  // The section name is matched without regard to case when loading.
  EXPECT_EQ(LoadHistory(File, "level1").Names(), Names({"wall", "R&D", "caf\xe9", "floor"}));
  // The other sections are untouched.
  EXPECT_EQ(File.ReadString("General", "ExportFolder", ""), "/home/m");
  EXPECT_EQ(File.ReadSectionValues("Level2"), Names({"1=other"}));

  // Saving an empty history removes the section header as well as its keys.
  ASSERT_TRUE(SaveHistory(File, "Level1", THistory()));
  EXPECT_TRUE(File.ReadSectionValues("Level1").empty());
  EXPECT_EQ(test::ReadFile(File.Path()).find("[Level1]"), std::string::npos);
}

TEST_F(HistoryFileTest, LoadReadsValuesInFileOrderAndKeepsTheLastSeven) {
  // Only the values count, so the key x is read like the numbered keys. Ten distinct names remain,
  // which makes the last seven start at n4.
  test::WriteFile(File.Path(),
                  "[Db]\n1=n1\n2=n2\nx=n3\n4=n4\n5=n5\n6=n3\n7=n6\n8=n7\n9=n8\n10=n9\n"
                  "11=\"quoted\"\n12= \n");
  // "n3" again keeps its place, the quotes come off, an empty value is no name.
  EXPECT_EQ(LoadHistory(File, "Db").Names(), Names({"n4", "n5", "n6", "n7", "n8", "n9", "quoted"}));
}

TEST_F(HistoryFileTest, TheToolsOwnSectionHoldsNoHistory) {
  test::WriteFile(File.Path(), "[General]\nImportFolder=/art\n1=wall\n");
  EXPECT_TRUE(LoadHistory(File, "GENERAL").Empty());
  // Saving into General reports success, yet the file stays byte for byte as written.
  ASSERT_TRUE(SaveHistory(File, "general", Filled({"floor"})));
  EXPECT_EQ(test::ReadFile(File.Path()), "[General]\nImportFolder=/art\n1=wall\n");
}

TEST_F(HistoryFileTest, AFileThatCannotBeWrittenIsReportedWithItsName) {
  test::WriteFile(File.Path(), "[Db]\n1=a\n");
  // Mode 0444 makes the write fail. The result is false with an error naming the file, and the old
  // content stays.
  ASSERT_EQ(chmod(File.Path().c_str(), 0444), 0);
  const TIniResult result = SaveHistory(File, "Db", Filled({"b"}));
  EXPECT_FALSE(result);
  EXPECT_NE(result.Error.find("karvel.ini"), std::string::npos) << result.Error;
  EXPECT_EQ(test::ReadFile(File.Path()), "[Db]\n1=a\n");
}

}  // namespace
}  // namespace karvel
