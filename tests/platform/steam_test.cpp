/*
 * Tests reading Steam's libraryfolders.vdf and finding the Steam folders in a home.
 * ParseLibraryFolders accepts both the current layout, where each numbered block holds a path, and
 * the older one, where the numbered values are the paths, and it rejects malformed text whole. The
 * SteamHome fixture builds a native Steam reached through ~/.steam/steam, a Flatpak Steam,
 * libraries on other drives and one broken vdf. Against it, SteamLibraries must list each library
 * once after the roots, and TWineRegistry must list the Proton prefixes of every library after
 * ~/.wine.
 */
#include "platform/steam.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/tempdir.h"
#include "platform/registry.h"

namespace karvel {
namespace {

using test::TTempDir;
using TPaths = std::vector<std::string>;

// As Steam writes it today: numbered blocks with a "path" and more beside it.
constexpr const char* kCurrentLayout = R"("libraryfolders"
{
	"0"
	{
		"path"		"/home/u/.local/share/Steam"
		"label"		""
		"contentid"		"7265262410329384170"
		"apps"
		{
			"6920"		"1234"
			"path"		"/not/a/library"
		}
	}
	"1"
	{
		"label"		"second drive"
		"PATH"		"/mnt/games/SteamLibrary"
	}
}
)";

// Before 2021 the numbered values were the paths themselves.
constexpr const char* kOlderLayout = R"("LibraryFolders"
{
	"TimeNextStatsReport"		"1633331023"
	"ContentStatsID"		"-4512961284325123"
	"1"		"/mnt/games/SteamLibrary"
	"2"		"/media/ssd/Steam"
}
)";

TEST(LibraryFolders, ReadsThePathsOfBothLayouts) {
  struct TCase {
    const char* Name;
    std::string Text;
    TPaths Paths;
  };
  // A "path" inside apps is not a library: only a path directly in a numbered block counts,
  // matched regardless of case, as PATH shows. In the older layout the unnumbered values are not
  // paths.
  const TCase cases[] = {
      {"current", kCurrentLayout, {"/home/u/.local/share/Steam", "/mnt/games/SteamLibrary"}},
      {"older", kOlderLayout, {"/mnt/games/SteamLibrary", "/media/ssd/Steam"}},
      {"escapes, comments, bare words and CRLF",
       "// written by hand\r\nlibraryfolders {\r\n \"0\" { path \"/mnt/My \\\"Games\\\"\\\\x\" "
       "// note\r\n } }\r\n",
       {"/mnt/My \"Games\"\\x"}},
      {"relative and empty paths left out",
       R"("libraryfolders" { "0" { "path" "games" } "1" { "path" "" } "2" "rel" })",
       {}},
      {"no library", R"("libraryfolders" {})", {}},
  };
  for (const TCase& c : cases) {
    const auto paths = ParseLibraryFolders(c.Text);
    ASSERT_TRUE(paths) << c.Name;
    EXPECT_EQ(*paths, c.Paths) << c.Name;
  }
}

TEST(LibraryFolders, MalformedTextIsRejectedWhole) {
  // Any single fault fails the whole parse, rather than yielding the paths read before it.
  const char* cases[] = {
      "",
      "// only a comment",
      R"("libraryfolders")",
      R"("libraryfolders" { "0" { "path" "/a" })",      // a block never closed
      R"("libraryfolders" { "0" { "path" "/a" } } })",  // one brace too many
      R"("libraryfolders" { "0" { "path" "/a })",       // the quote never closes
      R"("libraryfolders" { "0" { "path" } })",         // a key without a value
      R"("config" { "0" { "path" "/a" } })",            // another file
      R"("libraryfolders" { } "more" { })",             // something after the block
      R"({ "0" { "path" "/a" } })",
  };
  for (const char* text : cases) EXPECT_FALSE(ParseLibraryFolders(text)) << text;
}

// The folder under a library where Proton keeps one prefix per app id.
constexpr const char* kProton = "steamapps/compatdata/";

// A home with the native Steam (~/.steam/steam a link to ~/.local/share/Steam) and the
// Flatpak's, their libraries on other drives, and a broken libraryfolders.vdf.
class SteamHome : public ::testing::Test {
 protected:
  void SetUp() override {
    FEnv.Home = FTemp / "home";
    FNative = FTemp.MakeFolder("home/.local/share/Steam/");
    FTemp.MakeFolder("home/.steam");
    // The native root is reachable by two paths; the expected lists use the link spelling.
    std::filesystem::create_directory_symlink(FNative, FTemp / "home/.steam/steam");
    FFlatpak = FTemp.MakeFolder("home/.var/app/com.valvesoftware.Steam/data/Steam/");
    // The Flatpak has a second root under its own .local/share/Steam, the one whose vdf is broken
    // below.
    FTemp.MakeFolder("home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps");
    FDrive2 = FTemp.MakeFolder("drive2/SteamLibrary/");
    FDrive3 = FTemp.MakeFolder("drive3/Games/");
    // Steam names the root itself, through its real path, and one missing drive.
    FTemp.Write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
                Vdf({FNative, FDrive2, FTemp / "unplugged"}));
    // The Flatpak's vdf names drive2 again, so the library list must drop that repeat.
    FTemp.Write("home/.var/app/com.valvesoftware.Steam/data/Steam/steamapps/libraryfolders.vdf",
                Vdf({FFlatpak, FDrive3, FDrive2}));
    // This vdf stops before its blocks close, so it is rejected whole, and drive4 is never listed
    // even though it exists.
    FTemp.Write(
        "home/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/libraryfolders.vdf",
        "\"libraryfolders\" { \"0\" { \"path\" \"" + FTemp / "drive4" + "\"");
    FTemp.MakeFolder("drive4");
  }

  // Writes the current layout, with one block per path, numbered from 0.
  static std::string Vdf(const TPaths& paths) {
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < paths.size(); ++i)
      text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + paths[i] + "\"\n\t}\n";
    return text + "}\n";
  }

  // Creates library/steamapps/compatdata/appId/pfx and returns it with a trailing slash. library
  // must begin with the temp folder path; cutting off that many characters gives the relative path
  // MakeFolder takes.
  std::string Prefix(const std::string& library, const char* appId) {
    return FTemp.MakeFolder(library.substr(FTemp.Path().size()) + kProton + appId + "/pfx") + "/";
  }

  TTempDir FTemp;
  TEnvironment FEnv;
  std::string FNative, FFlatpak, FDrive2, FDrive3;
};

// The roots come first: the native one through its link, then the Flatpak's two. The libraries
// follow in the order the vdf files name them, without the native root's own entry, the repeated
// drive2 or the unplugged drive.
TEST_F(SteamHome, FindsEveryLibraryOnceAfterTheRoots) {
  const std::string link = FEnv.Home + "/.steam/steam/";
  const std::string flatpakLocal =
      FEnv.Home + "/.var/app/com.valvesoftware.Steam/.local/share/Steam/";
  // The broken file names drive4: it is skipped, and so is the missing drive.
  EXPECT_EQ(SteamLibraries(FEnv), (TPaths{link, flatpakLocal, FFlatpak, FDrive2, FDrive3}));
}

TEST_F(SteamHome, ProtonPrefixesOfEveryLibraryComeAfterTodaysPlaces) {
  // The native prefix is created through the real path but expected through the ~/.steam/steam
  // link.
  const std::string linkPrefix = FEnv.Home + "/.steam/steam/" + kProton + "6980/pfx/";
  Prefix(FNative, "6980");
  const std::string drive3 = Prefix(FDrive3, "6920");
  const std::string drive2 = Prefix(FDrive2, "6980");
  const std::string flatpak = Prefix(FFlatpak, "6920");
  FTemp.MakeFolder("home/.wine");
  const auto registry = TWineRegistry::FromEnvironment(FEnv);
  // FEnv has no WinePrefix, so ~/.wine comes first, then the prefixes in library order.
  EXPECT_EQ(registry.Prefixes(),
            (TPaths{FEnv.Home + "/.wine/", linkPrefix, flatpak, drive2, drive3}));

  // The first prefix that holds the key answers.
  const std::string reg = "WINE REGISTRY Version 2\n[Software\\\\Ion Storm\\\\Game] 1\n\"V\"=\"";
  // Only drive3 holds the key, so it answers even though it is last in the list.
  test::WriteFile(drive3 + "system.reg", reg + "drive3\"\n");
  EXPECT_EQ(registry.OpenKey("Software\\Ion Storm\\Game")->Prefix, drive3);
  // drive2 comes earlier in the list, so once it holds the key too, it answers; a key path without
  // a leading backslash is found as well.
  test::WriteFile(drive2 + "system.reg", reg + "drive2\"\n");
  EXPECT_EQ(registry.OpenKey("Software\\Ion Storm\\Game")->Prefix, drive2);
}

// With no Home there is nowhere to look, so both lists are empty.
TEST(SteamLibraries, NoHomeNoLibraries) {
  EXPECT_TRUE(SteamRoots(TEnvironment{}).empty());
  EXPECT_TRUE(SteamLibraries(TEnvironment{}).empty());
}

}  // namespace
}  // namespace karvel
