/*
 * Tests BackupOnce. The first call copies an existing file to its path plus ".bak", keeping its
 * bytes and permission bits, and reports Made. Later calls leave that copy alone, and a backup in
 * any letter case counts as present. A missing file needs no backup. A failure names the path and
 * leaves no extra entries beside the file.
 */
#include "platform/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/lockedfolder.h"
#include "common/tempdir.h"

namespace karvel {
namespace {

using test::ReadFile;
using test::TTempDir;

// Counts the entries directly inside folder, without descending, so a leftover temporary copy
// beside the file shows up as one more entry.
std::size_t EntryCount(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(Backup, MadeOnceAndNeverReplaced) {
  TTempDir temp;
  const std::string path = temp.Write("Default.ini", "[A]\r\nX=1\r\n");
  // An unusual mode, so the check below shows that the backup carries the source's permission
  // bits.
  chmod(path.c_str(), 0640);
  const auto first = BackupOnce(path);
  ASSERT_TRUE(first) << first.Error;
  EXPECT_TRUE(first.Made);
  EXPECT_EQ(ReadFile(path + ".bak"), "[A]\r\nX=1\r\n");
  struct stat info {};
  ASSERT_EQ(stat((path + ".bak").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // The file changes after its backup exists; the second call must keep the first contents, so the
  // backup stays the file as it was before any edit.
  test::WriteFile(path, "[A]\r\nX=2\r\n");
  const auto second = BackupOnce(path);
  EXPECT_TRUE(second);
  EXPECT_FALSE(second.Made);
  EXPECT_EQ(ReadFile(path + ".bak"), "[A]\r\nX=1\r\n");
  EXPECT_EQ(EntryCount(temp.Path()), 2u);  // no temporary file left
}

TEST(Backup, AnyLetterCaseCountsAsPresent) {
  TTempDir temp;
  const std::string path = temp.Write("User.ini", "new");
  temp.Write("USER.INI.BAK", "old");
  const auto result = BackupOnce(path);
  EXPECT_TRUE(result);
  EXPECT_FALSE(result.Made);
  EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
}

TEST(Backup, MissingFileNeedsNone) {
  TTempDir temp;
  const auto result = BackupOnce(temp / "User.ini");
  EXPECT_TRUE(result);
  EXPECT_FALSE(result.Made);
  EXPECT_EQ(EntryCount(temp.Path()), 0u);
}

TEST(Backup, FailureIsReportedAndLeavesNothing) {
  TTempDir temp;
  const std::string folder = temp.MakeFolder("System");
  const std::string path = temp.Write("System/DX2UI.ini", "[Compass]\n");
  // Locks the System folder so nothing can be written there; where no lock is possible the test is
  // skipped instead of failing.
  test::TLockedFolder lock(folder);
  if (!lock.Locked()) GTEST_SKIP() << "no way to lock a folder here";
  const auto result = BackupOnce(path);
  lock.Unlock();
  EXPECT_FALSE(result);
  EXPECT_NE(result.Error.find(path), std::string::npos) << result.Error;
  // Only DX2UI.ini remains: the failed attempt left neither a partial backup nor a temporary file.
  EXPECT_EQ(EntryCount(folder), 1u);

  EXPECT_FALSE(BackupOnce(temp.MakeFolder("NotAFile.ini")));
  // The longest name whose ".bak" still fits: the temporary copy must fit as well.
  const std::string longName = temp.Write(std::string(251, 'n'), "x");
  EXPECT_TRUE(BackupOnce(longName).Made);
  // 252 letters plus ".bak" make 256, one past the usual 255-byte name limit, while 251 plus 4 is
  // exactly 255 and still works above.
  EXPECT_FALSE(BackupOnce(temp.Write(std::string(252, 'n'), "x")));  // ".bak" too long
}

}  // namespace
}  // namespace karvel
