#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/tempdir.h"

namespace fs = std::filesystem;

namespace karvel {
namespace {

using test::TTempDir;

// A prefix as Wine makes it: c: a relative link to ../drive_c, d: an absolute link to a
// folder outside the prefix.
class WinePrefixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FPrefix = FTemp.MakeFolder("pfx") + "/";
    FTemp.MakeFolder("pfx/dosdevices");
    FTemp.MakeFolder("pfx/drive_c/Games/Deus Ex IW/System");
    FTemp.MakeFolder("other disk/Mods");
    fs::create_directory_symlink("../drive_c", FPrefix + "dosdevices/c:");
    fs::create_directory_symlink(FTemp.Path() + "other disk", FPrefix + "dosdevices/d:");
  }
  TTempDir FTemp;
  std::string FPrefix;
};

TEST_F(WinePrefixTest, MapsWindowsPathsThroughDosDevices) {
  const std::string c = FPrefix + "drive_c/";
  struct TCase {
    const char* Windows;
    std::string Native;
  } cases[] = {
      {"C:\\Games\\Deus Ex IW", c + "Games/Deus Ex IW"},
      {"c:\\GAMES\\deus ex iw\\", c + "Games/Deus Ex IW/"},
      {"C:\\games\\DEUS EX IW\\system\\User.ini", c + "Games/Deus Ex IW/System/User.ini"},
      {"C:\\", c},
      {"D:\\mods", FTemp.Path() + "other disk/Mods"},
      {"E:\\Games", ""},  // no such drive
      {"Textures\\a.bmp", "Textures/a.bmp"},
  };
  for (const auto& t : cases)
    EXPECT_EQ(WindowsToNativePath(FPrefix, t.Windows), t.Native) << t.Windows;
}

TEST_F(WinePrefixTest, ResolvesEachPartWithoutRegardToCase) {
  const std::string games = FPrefix + "drive_c/Games/";
  FTemp.MakeFolder("pfx/drive_c/Games/maps");
  FTemp.MakeFolder("pfx/drive_c/Games/Maps");  // two spellings: the first in sorted order wins
  EXPECT_EQ(ResolveCaseInsensitive(games + "MAPS"), games + "Maps");
  EXPECT_EQ(ResolveCaseInsensitive(games + "maps"), games + "maps");  // exists as written
  // A part that cannot be found stays as written, after the parts that were found.
  EXPECT_EQ(ResolveCaseInsensitive(games + "deus ex iw/New/x.ini"), games + "Deus Ex IW/New/x.ini");
  EXPECT_EQ(ResolveCaseInsensitive(games + "nothing/system"), games + "nothing/system");
}

TEST_F(WinePrefixTest, FindsPersonalFolderVariants) {
  TEnvironment env;
  env.User = "alice";
  const std::string users = FPrefix + "drive_c/users/";
  EXPECT_EQ(PersonalFolder(FPrefix, env), "");

  FTemp.MakeFolder("pfx/drive_c/users/steamuser/My Documents");
  EXPECT_EQ(PersonalFolder(FPrefix, env), users + "steamuser/My Documents/");
  FTemp.MakeFolder("pfx/drive_c/users/steamuser/Documents");
  EXPECT_EQ(PersonalFolder(FPrefix, env), users + "steamuser/Documents/");

  // The login name wins over steamuser; its Documents may be a link out of the prefix.
  FTemp.MakeFolder("pfx/drive_c/users/alice");
  fs::create_directory_symlink(FTemp.Path() + "dangling", users + "alice/Documents");
  EXPECT_EQ(PersonalFolder(FPrefix, env), users + "steamuser/Documents/");
  FTemp.MakeFolder("dangling");
  EXPECT_EQ(PersonalFolder(FPrefix, env), users + "alice/Documents/");
}

TEST(OwnFolders, LiveUnderXdgFoldersAndCacheIsPrivate) {
  TTempDir temp;
  TEnvironment env;
  env.XdgConfigHome = temp.Path() + "config";
  env.XdgCacheHome = temp.Path() + "cache";
  EXPECT_EQ(ToolFolder(env), temp.Path() + "config/karvel/");
  EXPECT_FALSE(FileExists(ToolFolder(env)));  // created on first write only
  EXPECT_EQ(EnsureToolFolder(env), temp.Path() + "config/karvel/");
  EXPECT_TRUE(fs::is_directory(ToolFolder(env)));

  temp.MakeFolder("cache/karvel");
  chmod((temp.Path() + "cache/karvel").c_str(), 0777);
  EXPECT_EQ(EnsureCacheFolder(env), temp.Path() + "cache/karvel/");
  struct stat info {};
  ASSERT_EQ(stat(CacheFolder(env).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  // A link in place of the cache folder could lead anywhere: refused.
  env.XdgCacheHome = temp.Path() + "cache2";
  temp.MakeFolder("cache2");
  fs::create_directory_symlink(temp.Path() + "config", temp.Path() + "cache2/karvel");
  EXPECT_EQ(EnsureCacheFolder(env), "");
}

}  // namespace
}  // namespace karvel
