/*
 * Checks karvel-cli's list and games commands by calling RunCli with string streams and comparing
 * the text they print. The list tests build small databases with the sample-game writer, once for
 * each header size. They check that the default listing names only some entries, that --all names
 * every entry with a kind label, and that a missing file, a wrong extension or a folder exits with
 * 1. The games tests build a sample Wine prefix or a Steam library and swap it into the
 * process-wide environment with SetCurrentEnvironment. They then run games, put the saved
 * environment back, and check the printed lines by their index.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"
#include "common/tempdir.h"
#include "platform/environment.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

struct TRun {
  int Code;
  std::string Out, Err;
};

TRun RunCliArgs(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = cli::RunCli(args, out, err);
  return {code, out.str(), err.str()};
}

// getline drops each '\n', and a final newline adds no empty element, so "a\nb\n" gives {"a",
// "b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The parameter is the database header size, which selects the game.
class CliListTest : public ::testing::TestWithParam<std::size_t> {};

// One body for both games: they differ only in the header size and the extension.
TEST_P(CliListTest, ListsTexturesByDefaultAndEveryEntryWithAll) {
  test::TTempDir dir;
  const std::size_t headerSize = GetParam();
  // The Thief 3 case uses the upper-case "IBT", so a successful listing shows the extension check
  // ignores letter case.
  const std::string path = dir / (headerSize == samplegame::kDX2HeaderSize ? "m.ibd" : "m.IBT");
  const auto picture = samplegame::MakePicture(samplegame::ptChecker, samplegame::asRamp, 8, 4, 1);
  const std::vector<samplegame::TSampleEntry> entries = {
      {"Tex.One", samplegame::BuildTexturePayload(0x31545844, picture)},
      {"Raw.Two", samplegame::BuildTexturePayload(21, picture)},
      {"Tex.Three", samplegame::BuildTexturePayload(0x35545844, picture)},
      {"Mlb.Four", samplegame::BuildOtherPayload(1, "x")},
      {"Odd.Five", samplegame::BuildOtherPayload(255, "y")},
  };
  std::string error;
  ASSERT_TRUE(samplegame::WriteDatabase(path, headerSize, entries, &error)) << error;

  const TRun textures = RunCliArgs({"list", path});
  EXPECT_EQ(textures.Code, 0);
  // The default listing keeps only Tex.One and Tex.Three, in the order they were written; Raw.Two,
  // kind 21, is left out, as are both non-texture entries.
  EXPECT_EQ(Lines(textures.Out), (std::vector<std::string>{"Tex.One\tdxt1", "Tex.Three\tdxt5"}));
  EXPECT_EQ(textures.Err, "");

  const TRun all = RunCliArgs({"list", path, "--all"});
  EXPECT_EQ(all.Code, 0);
  // With --all every entry appears in write order; the unknown type 255 is printed as eight hex
  // digits, 0x000000ff.
  EXPECT_EQ(Lines(all.Out),
            (std::vector<std::string>{"Tex.One\tdxt1", "Raw.Two\traw (A8R8G8B8)", "Tex.Three\tdxt5",
                                      "Mlb.Four\tMLB reference", "Odd.Five\tunknown (0x000000ff)"}));
}

INSTANTIATE_TEST_SUITE_P(BothGames, CliListTest,
                         ::testing::Values(samplegame::kDX2HeaderSize, samplegame::kThief3HeaderSize));

TEST(CliList, RefusesWhatIsNotADatabase) {
  test::TTempDir dir;
  test::WriteFile(dir / "notes.txt", "hello");
  struct TCase {
    std::string Path;
    std::string Message;
  };
  // The folder case gives no fixed message, so only its "error: " prefix is checked below.
  const TCase cases[] = {
      {dir / "missing.ibd", "error: " + (dir / "missing.ibd") + ": file not found\n"},
      {dir / "notes.txt", "error: " + (dir / "notes.txt") +
                              ": not a resource database (the extension must be ibd or ibt)\n"},
      {dir.Path() + "folder.ibt", ""},  // a folder: cannot be opened for reading
  };
  // The folder is created after the cases are built but before any run; dir.Path() already ends in
  // '/'.
  std::filesystem::create_directories(dir / "folder.ibt");
  for (const TCase& c : cases) {
    const TRun run = RunCliArgs({"list", c.Path});
    EXPECT_EQ(run.Code, 1) << c.Path;
    EXPECT_EQ(run.Out, "") << c.Path;
    if (!c.Message.empty()) {
      EXPECT_EQ(run.Err, c.Message);
    }
    EXPECT_EQ(run.Err.rfind("error: ", 0), 0u) << run.Err;
  }
}

TEST(CliGames, ShowsBothGamesOfASamplePrefix) {
  test::TTempDir dir;
  std::string error;
  ASSERT_TRUE(samplegame::WriteSampleGame(dir / "prefix", "modder", &error)) << error;
  TEnvironment env;
  env.WinePrefix = dir / "prefix/";
  env.Home = dir / "home";
  env.User = "modder";
  env.XdgConfigHome = dir / "home/.config";
  env.XdgCacheHome = dir / "home/.cache";
  // The environment is global, so it is set for this one run only and restored before the
  // assertions below.
  const TEnvironment saved = CurrentEnvironment();
  SetCurrentEnvironment(env);
  const TRun run = RunCliArgs({"games"});
  SetCurrentEnvironment(saved);
  EXPECT_EQ(run.Code, 0);
  const auto lines = Lines(run.Out);
  // At least 15 lines keep the index lookups below in range.
  ASSERT_GE(lines.size(), 15u);
  EXPECT_EQ(lines[1], "Deus Ex 2 - Invisible War");
  EXPECT_EQ(lines[2], "  install path: " + (dir / "prefix/") + std::string(samplegame::kDX2InstallDir));
  EXPECT_EQ(lines[3], "  install kind: full");
  EXPECT_EQ(lines[5], "  extension: ibd");
  EXPECT_NE(lines[6].find("databases: "), std::string::npos);
  EXPECT_EQ(lines[7], "  user settings: " + (dir / "prefix/drive_c/users/modder/Documents/") +
                          "Deus Ex - Invisible War/User.ini");
  EXPECT_EQ(lines[8], "Thief 3 - Deadly Shadows");
  EXPECT_EQ(lines[12], "  extension: ibt");
  // Thief 3 has no user settings of its own; Deus Ex 2's User.ini is not shown for it.
  int userLines = 0;
  // Each comparison adds 1 or 0, so this counts the lines that mention user settings.
  for (const auto& line : lines) userLines += line.find("user settings") != std::string::npos;
  EXPECT_EQ(userLines, 1);
}

// A game installed in a Steam library on another drive is found through the library list
// of the native Steam root, and the output names the libraries searched.
TEST(CliGames, FindsAGameInASecondSteamLibrary) {
  test::TTempDir dir;
  const std::string root = dir.MakeFolder("home/.local/share/Steam/");
  const std::string library = dir.MakeFolder("drive2/SteamLibrary/");
  // A library list with one entry, "0", whose path is the second library.
  dir.Write("home/.local/share/Steam/steamapps/libraryfolders.vdf",
            "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + library +
                "\"\n\t}\n}\n");
  const std::string prefix = library + "steamapps/compatdata/6920/pfx/";
  std::string error;
  ASSERT_TRUE(samplegame::WriteSampleGame(prefix, "steamuser", &error)) << error;
  TEnvironment env;
  // No WinePrefix is set, so the prefix can only be found through the Steam library list under
  // Home.
  env.Home = dir / "home";
  env.User = "modder";
  const TEnvironment saved = CurrentEnvironment();
  SetCurrentEnvironment(env);
  const TRun run = RunCliArgs({"games"});
  SetCurrentEnvironment(saved);
  EXPECT_EQ(run.Code, 0);
  const auto lines = Lines(run.Out);
  ASSERT_GE(lines.size(), 15u);
  EXPECT_EQ(lines[0], "prefixes searched: " + prefix);
  EXPECT_EQ(lines[2], "  install path: " + prefix + std::string(samplegame::kDX2InstallDir));
  // The native root is listed first, then the library read from its list, separated by a space.
  EXPECT_EQ(lines.back(), "steam libraries: " + root + " " + library);
}

}  // namespace
}  // namespace karvel
