// The write-back's journal: its file format read back strictly, and an import stopped
// after each of its steps leaving a database that the next open turns back into exactly
// the old bytes (or that already holds exactly the new ones).
#include "resdb/journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/backup.h"
#include "resdb/database.h"
#include "texture/bitmap.h"
#include "texture/stagingtest.h"
#include "texture/testpictures.h"
#include "texture/writeback.h"

namespace karvel {
namespace {

namespace sg = samplegame;
using Bytes = std::vector<std::uint8_t>;

TJournal SampleJournal() { return {1000, {{10, {1, 2, 3}}, {500, Bytes(300, 7)}, {1000, {}}}}; }

TEST(JournalFormat, ReadsBackWhatItWrites) {
  const TJournal journal = SampleJournal();
  TJournal read;
  std::string reason;
  ASSERT_TRUE(ParseJournal(JournalBytes(journal), read, reason)) << reason;
  EXPECT_EQ(read.DatabaseSize, journal.DatabaseSize);
  ASSERT_EQ(read.Spans.size(), journal.Spans.size());
  for (std::size_t i = 0; i < read.Spans.size(); ++i) {
    EXPECT_EQ(read.Spans[i].Offset, journal.Spans[i].Offset);
    EXPECT_EQ(read.Spans[i].Bytes, journal.Spans[i].Bytes);
  }
}

TEST(JournalFormat, RefusesEveryCutAndDamage) {
  const Bytes good = JournalBytes(SampleJournal());
  TJournal read;
  std::string reason;
  // A journal cut anywhere, as a crash before its sync could leave it.
  for (std::size_t length = 0; length < good.size(); ++length)
    EXPECT_FALSE(ParseJournal(std::span(good).first(length), read, reason)) << length;
  for (std::size_t at = 0; at < good.size(); at += 7) {
    Bytes flipped = good;
    flipped[at] ^= 0x10;
    EXPECT_FALSE(ParseJournal(flipped, read, reason)) << "flipped byte " << at;
  }
  Bytes longer = good;
  longer.push_back(0);
  EXPECT_FALSE(ParseJournal(longer, read, reason));
  // Checksums that match but spans outside the database it names.
  const TJournal outside[] = {{100, {{99, {1, 2}}}}, {100, {{~0ull, {1}}}}, {0, {{0, {1}}}}};
  for (const TJournal& journal : outside) {
    EXPECT_FALSE(ParseJournal(JournalBytes(journal), read, reason));
    EXPECT_NE(reason.find("outside"), std::string::npos) << reason;
  }
}

struct JournalTest : ::testing::Test {
  test::TCacheScope Cache;
  test::TTempDir Dir;
  TRecorderMessages Messages;
  std::string Db = Dir / "db.ibd";
  std::string Picture = Dir / "new.bmp";
  Bytes Old, New;

  void SetUp() override {
    test::WriteTextureDatabase(Db, {{"before", pixwell::D3DFMT_DXT1, 16, 16},
                                    {"target", pixwell::D3DFMT_DXT5, 64, 32},
                                    {"after", pixwell::D3DFMT_DXT3, 8, 8}});
    test::WriteBytes(Picture, test::MakeBmp24(64, 32, test::Gradient));
    Old = test::ReadBytes(Db);
    // The bytes an import that runs to its end writes.
    ASSERT_EQ(Import(), 0);
    New = test::ReadBytes(Db);
    ASSERT_NE(New, Old);
    test::WriteBytes(Db, Old);
    std::filesystem::remove(BackupPath(Db));
  }

  // Imports the picture; 0 when it succeeded.
  int Import() {
    TRecorderMessages quiet;
    TTextureOps ops(quiet);
    pixwell::HRESULT result;
    if (ops.CreateDevice(result) != dsOk) return 2;
    const auto entry = FindResource(Db, "target", InfoHeaderFactoryForExtension("ibd"), quiet);
    if (!entry) return 3;
    return WriteTextureBack(ops, Db, Picture, "", *entry) ? 0 : 1;
  }

  // The import in a child process that is killed off right after step (exit status 42;
  // 0 when it ran to its end).
  void ImportStoppedAfter(const char* step, int expectedStatus = 42) {
    static const char* stopAt;
    stopAt = step;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetJournalStepHook([](const char* reached) {
        if (std::strcmp(reached, stopAt) == 0) ::_exit(42);
      });
      ::_exit(Import() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), expectedStatus) << step;
  }
};

TEST_F(JournalTest, AnImportStoppedAfterEitherStepIsUndoneWhenTheListIsLoaded) {
  for (const char* step : {"journal-written", "database-written"}) {
    SCOPED_TRACE(step);
    Messages.Shown.clear();
    test::WriteBytes(Db, Old);
    std::filesystem::remove(BackupPath(Db));
    ImportStoppedAfter(step);
    ASSERT_TRUE(std::filesystem::exists(JournalPath(Db)));
    EXPECT_EQ(test::ReadBytes(Db), std::string(step) == "journal-written" ? Old : New);
    // The backup was made before the first byte was written.
    EXPECT_EQ(test::ReadBytes(BackupPath(Db)), Old);

    TResourceList list;
    ASSERT_TRUE(LoadResourceIndex(Db, InfoHeaderFactoryForExtension("ibd"), list, Messages));
    EXPECT_EQ(test::ReadBytes(Db), Old);
    EXPECT_FALSE(std::filesystem::exists(JournalPath(Db)));
    ASSERT_EQ(Messages.Shown.size(), 1u);
    EXPECT_EQ(Messages.Shown[0].first, mkInformation);
    EXPECT_NE(Messages.Shown[0].second.find(Db), std::string::npos);
    // Said once: the next open finds nothing to do.
    EXPECT_EQ(RecoverJournal(Db, Messages), jrNone);
    EXPECT_EQ(Messages.Shown.size(), 1u);
  }
}

TEST_F(JournalTest, AFinishedImportLeavesNoJournalAndTheNewBytes) {
  ImportStoppedAfter("no such step", 0);
  EXPECT_EQ(test::ReadBytes(Db), New);
  EXPECT_FALSE(std::filesystem::exists(JournalPath(Db)));
  EXPECT_EQ(RecoverJournal(Db, Messages), jrNone);
}

TEST_F(JournalTest, AJournalThatCannotBeTrustedIsNeverApplied) {
  ImportStoppedAfter("database-written");
  const Bytes journal = test::ReadBytes(JournalPath(Db));
  Bytes flipped = journal;
  flipped[40] ^= 1;
  Bytes resized = New;  // the database is no longer the size the journal names
  resized.push_back(0);
  struct TCase {
    const char* What;
    Bytes Journal;
    Bytes Database;
  };
  const TCase cases[] = {
      {"cut short", Bytes(journal.begin(), journal.begin() + journal.size() / 2), New},
      {"a flipped byte", flipped, New},
      {"empty", {}, New},
      {"another size", journal, resized},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    test::WriteBytes(JournalPath(Db), c.Journal);
    test::WriteBytes(Db, c.Database);
    TResourceList list;
    LoadResourceIndex(Db, InfoHeaderFactoryForExtension("ibd"), list, Messages);
    EXPECT_EQ(test::ReadBytes(Db), c.Database);
    EXPECT_EQ(test::ReadBytes(JournalPath(Db)), c.Journal);
    // No import goes on while the journal is there: it would replace it.
    EXPECT_NE(Import(), 0);
    EXPECT_EQ(test::ReadBytes(Db), c.Database);
    EXPECT_EQ(test::ReadBytes(JournalPath(Db)), c.Journal);
  }
  // Warned once a run for a journal (the cases share one), naming it; nothing applied.
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkWarning);
  EXPECT_NE(Messages.Shown[0].second.find(JournalPath(Db)), std::string::npos);
}

}  // namespace
}  // namespace karvel
