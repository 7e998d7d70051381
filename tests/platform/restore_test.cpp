#include "platform/restore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "common/tempdir.h"

namespace fs = std::filesystem;

namespace karvel {
namespace {

using test::ReadFile;
using test::TTempDir;

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// The backup's bytes replace the file's; the backup, the file's mode and nothing else
// stay; the journal of an interrupted import goes.
TEST(RestoreFromBackup, CopiesTheBackupOverTheFile) {
  TTempDir temp;
  const std::string db = temp.Write("Game.ibd", "edited, and longer than the original");
  temp.Write("Game.ibd.bak", std::string("orig\0inal", 9));
  temp.Write("Game.ibd.journal", "saved bytes");
  fs::permissions(db, fs::perms(0640));
  ASSERT_TRUE(RestoreFromBackup(db));
  EXPECT_EQ(ReadFile(db), std::string("orig\0inal", 9));
  EXPECT_EQ(ReadFile(db + ".bak"), std::string("orig\0inal", 9));
  EXPECT_EQ(ModeOf(db), 0640u);
  EXPECT_EQ(Entries(temp.Path()), (std::vector<std::string>{"Game.ibd", "Game.ibd.bak"}));
  // Again: the backup is still there to restore from.
  temp.Write("Game.ibd", "edited again");
  ASSERT_TRUE(RestoreFromBackup(db));
  EXPECT_EQ(ReadFile(db), std::string("orig\0inal", 9));
}

// A backup in another letter case is the backup (Wine opens it for ".bak"); a file
// that is gone is put back; a link keeps being a link to the restored file.
TEST(RestoreFromBackup, FindsTheBackupAsTheGameDoes) {
  TTempDir temp;
  const std::string upper = temp.Write("a/Upper.ini", "new");
  temp.Write("a/Upper.ini.BAK", "old");
  EXPECT_EQ(FindBackup(upper), temp / "a/Upper.ini.BAK");
  ASSERT_TRUE(RestoreFromBackup(upper));
  EXPECT_EQ(ReadFile(upper), "old");

  temp.Write("b/Gone.ibt.bak", "kept");
  ASSERT_TRUE(RestoreFromBackup(temp / "b/Gone.ibt"));
  EXPECT_EQ(ReadFile(temp / "b/Gone.ibt"), "kept");

  const std::string real = temp.Write("mods/Real.ibd", "modded");
  temp.MakeFolder("game");
  fs::create_symlink(real, temp / "game/Linked.ibd");
  temp.Write("game/Linked.ibd.bak", "original");
  ASSERT_TRUE(RestoreFromBackup(temp / "game/Linked.ibd"));
  EXPECT_TRUE(fs::is_symlink(temp / "game/Linked.ibd"));
  EXPECT_EQ(ReadFile(real), "original");
}

TEST(RestoreFromBackup, FailsWithBothNamesAndChangesNothing) {
  TTempDir temp;
  const std::string db = temp.Write("Game.ibd", "current");
  TRestoreResult result = RestoreFromBackup(db);
  EXPECT_FALSE(result);
  EXPECT_EQ(result.Error,
            "There is no backup of " + db + " to restore: " + db + ".bak does not exist.");
  EXPECT_EQ(FindBackup(""), "");

  temp.MakeFolder("Game.ibd.bak");  // not a file
  result = RestoreFromBackup(db);
  EXPECT_FALSE(result);
  EXPECT_NE(result.Error.find("Could not restore " + db + " from " + db + ".bak"),
            std::string::npos)
      << result.Error;
  EXPECT_EQ(ReadFile(db), "current");
  EXPECT_EQ(Entries(temp.Path()), (std::vector<std::string>{"Game.ibd", "Game.ibd.bak"}));
}

// Several files: one question names each file and its backup, and those without one.
TEST(RestoreOriginals, AsksOnceAndRestoresEveryFileWithABackup) {
  TTempDir temp;
  const std::string ui = temp.Write("DX2UI.ini", "ui new");
  const std::string def = temp.Write("Default.ini", "default new");
  const std::string user = temp.Write("User.ini", "user");
  temp.Write("DX2UI.ini.bak", "ui old");
  temp.Write("Default.ini.bak", "default old");
  const std::vector<std::string> paths = {ui, def, user, ""};

  TRecorderMessages declined;
  declined.ConfirmAnswer = false;
  EXPECT_EQ(RestoreOriginals(paths, declined), roDeclined);
  EXPECT_EQ(ReadFile(ui), "ui new");
  ASSERT_EQ(declined.Shown.size(), 1u);
  const std::string question = declined.Shown[0].second;
  for (const std::string& name : {ui, ui + ".bak", def, def + ".bak"})
    EXPECT_NE(question.find(name + "\n"), std::string::npos) << name << " in " << question;
  EXPECT_NE(question.find(user + " has no backup and stays as it is."), std::string::npos);

  TRecorderMessages accepted;
  std::vector<std::pair<std::string, std::string>> restored;
  EXPECT_EQ(RestoreOriginals(paths, accepted, &restored), roRestored);
  EXPECT_EQ(ReadFile(ui), "ui old");
  EXPECT_EQ(ReadFile(def), "default old");
  EXPECT_EQ(ReadFile(user), "user");
  EXPECT_EQ(restored.size(), 2u);

  TRecorderMessages none;
  EXPECT_EQ(RestoreOriginals({user}, none), roNoBackup);
  ASSERT_EQ(none.Shown.size(), 1u);  // an error, and no question
  EXPECT_EQ(none.Shown[0].first, mkError);
}

}  // namespace
}  // namespace karvel
