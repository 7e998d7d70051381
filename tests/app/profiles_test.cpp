/*
 * Tests how the game profiles read their install folder from the registry file of a fake prefix,
 * and how they map path kinds to files. TFakePrefix writes system.reg with the given key text and
 * links dosdevices/c: to drive_c, so C: paths resolve inside the temporary folder. It also creates
 * the user's Documents folder and a home. Each test then builds TDX2Game or TThief3Game from that
 * environment and checks InstallPath, GetInstallKind, GetPath and the recorded messages.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/iongame.h"
#include "common/tempdir.h"

namespace karvel {
namespace {

using test::TTempDir;
using test::WriteFile;
namespace fs = std::filesystem;

// A Wine prefix with the given registry keys; C: is drive_c, the user "modder".
struct TFakePrefix {
  TTempDir Dir;
  TEnvironment Env;

  // The header lines come first and keys is appended unchanged. Each key constant therefore ends
  // with a blank line to keep it apart from the next.
  explicit TFakePrefix(const std::string& keys) {
    WriteFile(Dir / "prefix/system.reg",
              "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch=win64\n\n" +
                  keys);
    fs::create_directories(Dir / "prefix/dosdevices");
    // The target is relative, so c: resolves to drive_c of this same prefix wherever the temporary
    // folder lies.
    fs::create_directory_symlink("../drive_c", Dir / "prefix/dosdevices/c:");
    fs::create_directories(Dir / "prefix/drive_c/users/modder/Documents");
    fs::create_directories(Dir / "home");
    Env.WinePrefix = Dir / "prefix";
    Env.Home = Dir / "home";
    Env.User = "modder";
    Env.XdgConfigHome = Dir / "home/.config";
    Env.XdgCacheHome = Dir / "home/.cache";
  }
  // The trailing slash lets expected paths be built by appending the Windows path, written with
  // forward slashes.
  std::string Drive() const { return Dir / "prefix/drive_c/"; }
};

// Each constant holds a registry section header and one value naming the install folder. Every
// backslash is doubled once in the C++ source and once more as the registry file's own escape. The
// full-game key lies under Wow6432Node, while the demo keys do not.
const std::string kDx2Full =
    "[Software\\\\Wow6432Node\\\\Ion Storm\\\\Deus Ex - Invisible War] 1797080158\n"
    "#time=1dd8a38224f8c74\n\"ION_ROOT_PC\"=\"C:\\\\Games\\\\DX2\"\n\n";
const std::string kThiefDemo =
    "[Software\\\\Ion Storm\\\\Thief - Deadly Shadows Demo] 1797080156\n"
    "#time=1dd8a3820d5a040\n\"ION_ROOT_PC_DEMO\"=\"C:\\\\Program Files\\\\Thief Demo\\\\\"\n\n";
const std::string kDx2Demo =
    "[Software\\\\Ion Storm\\\\Deus Ex - Invisible War Demo] 1797080156\n"
    "\"ION_ROOT_PC_DEMO\"=\"C:\\\\DX2Demo\"\n\n";

TEST(GameProfiles, InstallPathFromEitherRegistryViewWithSlashAdded) {
  TFakePrefix prefix(kDx2Full + kThiefDemo);
  TRecorderMessages messages;
  TDX2Game dx2(prefix.Env, messages);
  TThief3Game thief(prefix.Env, messages);
  // The DX2 value has no trailing backslash and the demo value has one, yet both paths come out
  // ending in exactly one slash.
  EXPECT_EQ(dx2.InstallPath, prefix.Drive() + "Games/DX2/");
  EXPECT_EQ(thief.InstallPath, prefix.Drive() + "Program Files/Thief Demo/");
  EXPECT_EQ(dx2.GetInstallKind(), ikFull);
  EXPECT_EQ(thief.GetInstallKind(), ikDemo);
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(GameProfiles, MissingGameIsReportedOnceAtConstruction) {
  TFakePrefix prefix(kThiefDemo);
  TRecorderMessages messages;
  TDX2Game dx2(prefix.Env, messages);
  EXPECT_EQ(dx2.InstallPath, "");
  EXPECT_EQ(dx2.GetInstallKind(), ikNone);
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].first, mkError);
  EXPECT_EQ(messages.Shown[0].second,
            "Could not determine Deus Ex 2 - Invisible War install path.\n\n"
            "Deus Ex 2 - Invisible War not installed?");
  // With no install folder, every game path is empty, including the one for user settings.
  EXPECT_EQ(dx2.GetPath(pkUserSettings), "");
}

TEST(GameProfiles, FullKeyWithoutValueIsNotInstalled) {
  // The full key carries only an unrelated value, and the demo key follows it in the same file.
  TFakePrefix prefix(
      "[Software\\\\Ion Storm\\\\Deus Ex - Invisible War] 1\n\"Other\"=\"x\"\n\n" + kDx2Demo);
  TRecorderMessages messages;
  TDX2Game dx2(prefix.Env, messages);
  EXPECT_EQ(dx2.InstallPath, "");  // the full key wins even without its value
  EXPECT_EQ(messages.Shown.size(), 1u);
}

TEST(GameProfiles, PathTableOfBothGames) {
  TFakePrefix prefix(kDx2Full +
                     "[Software\\\\Ion Storm\\\\Thief - Deadly Shadows] 1\n"
                     "\"ION_ROOT\"=\"C:\\\\T3\\\\\"\n\n");
  TRecorderMessages messages;
  TDX2Game dx2(prefix.Env, messages);
  TThief3Game thief(prefix.Env, messages);
  const std::string d = prefix.Drive() + "Games/DX2/";
  const std::string t = prefix.Drive() + "T3/";
  const std::string tool = prefix.Dir / "home/.config/karvel/";
  const std::string home = prefix.Dir / "home/";
  const std::string user = prefix.Drive() + "users/modder/Documents/Deus Ex - Invisible War/User.ini";
  struct TRow {
    int Kind;
    std::string Dx2, Thief;
  };
  // Kinds 0 and 10 lie outside the table and give empty paths. For both games, user settings sit
  // in the prefix user's Documents and tool settings in the XDG config folder. Import and export
  // default to home with a slash, but the batch folder has no slash.
  const TRow rows[] = {
      {0, "", ""},
      {pkTextures, d + "Content/DX2/Textures/DynamicallyLoaded/",
       t + "Content/T3/PCTextures/DynamicallyLoaded/"},
      {pkUISettings, d + "System/DX2UI.ini", t + "System/DX2UI.ini"},
      {pkDefaultSettings, d + "System/Default.ini", t + "System/Default.ini"},
      {pkUserSettings, user, user},
      {pkDatabaseFolder, d + "Content/DX2/Maps/", t + "Content/T3/Maps/"},
      {pkToolSettings, tool + "karvel.ini", tool + "karvel.ini"},
      {pkImportFolder, home, home},
      {pkExportFolder, home, home},
      {pkBatchFolder, prefix.Dir / "home/.config/karvel", prefix.Dir / "home/.config/karvel"},
      {10, "", ""},
  };
  for (const TRow& row : rows) {
    EXPECT_EQ(dx2.GetPath(row.Kind), row.Dx2) << "kind " << row.Kind;
    EXPECT_EQ(thief.GetPath(row.Kind), row.Thief) << "kind " << row.Kind;
  }
}

TEST(GameProfiles, DemoKeepsUserIniInInstallFolder) {
  TFakePrefix prefix(kDx2Demo);
  TRecorderMessages messages;
  TDX2Game dx2(prefix.Env, messages);
  EXPECT_EQ(dx2.GetInstallKind(), ikDemo);
  EXPECT_EQ(dx2.GetPath(pkUserSettings), prefix.Drive() + "DX2Demo/User.ini");
}

TEST(GameProfiles, GameFoldersFoundWithoutRegardToCase) {
  TFakePrefix prefix(kDx2Full);
  // Only this differently cased copy exists on the drive, so the registry's Games\DX2 must be
  // matched without regard to case. The spelling found on disk is kept in InstallPath and in every
  // path below it.
  fs::create_directories(prefix.Drive() + "games/dx2/CONTENT/dx2/maps");
  TRecorderMessages messages;
  TDX2Game dx2(prefix.Env, messages);
  EXPECT_EQ(dx2.InstallPath, prefix.Drive() + "games/dx2/");
  EXPECT_EQ(dx2.GetPath(pkDatabaseFolder), prefix.Drive() + "games/dx2/CONTENT/dx2/maps/");
}

TEST(GameProfiles, ToolSettingsAreWrittenAndReadBack) {
  TFakePrefix prefix(kDx2Full);
  TRecorderMessages messages;
  TDX2Game dx2(prefix.Env, messages);
  ASSERT_TRUE(dx2.WriteToolSetting("ImportFolder", "/mods/in/"));
  ASSERT_TRUE(dx2.WriteToolSetting("BatchFolder", "/mods/batch"));
  // A written value replaces the default for its kind exactly as given, with or without a trailing
  // slash. ExportFolder, never written, keeps its home default.
  EXPECT_EQ(dx2.GetPath(pkImportFolder), "/mods/in/");
  EXPECT_EQ(dx2.GetPath(pkBatchFolder), "/mods/batch");
  EXPECT_EQ(dx2.GetPath(pkExportFolder), prefix.Dir / "home/");
  EXPECT_NE(test::ReadFile(dx2.GetPath(pkToolSettings)).find("[General]"), std::string::npos);
}

TEST(GameProfiles, FailedToolSettingWriteShowsTheReasonNamingTheFile) {
  TFakePrefix prefix(kDx2Full);
  TRecorderMessages messages;
  TDX2Game dx2(prefix.Env, messages);
  const std::string file = dx2.GetPath(pkToolSettings);
  ASSERT_TRUE(dx2.WriteToolSetting("ImportFolder", "/mods/in/"));
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);  // read-only: the INI layer refuses it
  messages.Shown.clear();
  // The refused write returns false; its message is checked below together with the second
  // failure's.
  EXPECT_FALSE(dx2.WriteToolSetting("ExportFolder", "/mods/out/"));
  // No folder for the file at all: the configuration folder is a plain file.
  TFakePrefix blocked(kDx2Full);
  WriteFile(blocked.Dir / "home/.config", "not a folder");
  // Both profiles share one recorder, so Shown must hold exactly these two errors, each beginning
  // with "could not write" and the file's path.
  TDX2Game other(blocked.Env, messages);
  EXPECT_FALSE(other.WriteToolSetting("ExportFolder", "/mods/out/"));
  ASSERT_EQ(messages.Shown.size(), 2u);
  EXPECT_EQ(messages.Shown[0].first, mkError);
  EXPECT_EQ(messages.Shown[0].second.rfind("could not write " + file + ": ", 0), 0u);
  EXPECT_EQ(messages.Shown[1].second.rfind("could not write " + other.GetPath(pkToolSettings), 0),
            0u);
}

}  // namespace
}  // namespace karvel
