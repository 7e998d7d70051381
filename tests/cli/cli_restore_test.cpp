/*
 * Checks karvel-cli's restore and settings restore commands, which copy a .bak file back over the
 * file it belongs to. Each run goes through RunCli with string streams. Without --yes a run
 * reports what it would restore, writes nothing and exits with 1; with no backup the error names
 * the missing file. The settings test installs a sample Deus Ex 2 prefix, points the process-wide
 * environment at it, and records the three INI files before running settings optimal and then
 * restoring.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/iongame.h"
#include "cli/commands.h"
#include "common/tempdir.h"
#include "platform/environment.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

using test::ReadFile;

struct TRun {
  int Code;
  std::string Out, Err;
};

TRun RunCliArgs(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = cli::RunCli(args, out, err);
  return {code, out.str(), err.str()};
}

// Substring test used for messages whose surroundings are not fixed.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CliRestore, NeedsYesAndABackup) {
  test::TTempDir dir;
  // The database and its backup hold different text, so reading the database shows which way the
  // copy went.
  const std::string db = dir.Write("Game.ibd", "imported");
  const std::string bak = db + ".bak";

  const TRun noBackup = RunCliArgs({"restore", db, "--yes"});
  EXPECT_EQ(noBackup.Code, 1);
  EXPECT_EQ(noBackup.Err,
            "error: There is no backup of " + db + " to restore: " + bak + " does not exist.\n");
  EXPECT_EQ(noBackup.Out, "");

  dir.Write("Game.ibd.bak", "original");
  const TRun refused = RunCliArgs({"restore", db});
  EXPECT_EQ(refused.Code, 1);
  // The refused run names both the file and its backup, and leaves the database as it was.
  EXPECT_TRUE(Has(refused.Err, db + "\n") && Has(refused.Err, bak + "?")) << refused.Err;
  EXPECT_TRUE(Has(refused.Err, "error: nothing restored")) << refused.Err;
  EXPECT_EQ(ReadFile(db), "imported");

  const TRun run = RunCliArgs({"restore", db, "--yes"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "restored " + db + " from " + bak + "\n");
  EXPECT_EQ(ReadFile(db), "original");
  // Restoring copies the backup; the .bak file stays in place afterwards.
  EXPECT_EQ(ReadFile(bak), "original");
}

// "settings optimal --yes" backs up and changes the INI files; "settings restore --yes"
// puts every backed-up file back as it was.
TEST(CliRestore, SettingsRestorePutsTheIniFilesBack) {
  test::TTempDir dir;
  std::string error;
  ASSERT_TRUE(samplegame::WriteSampleGame(dir / "prefix", "modder", &error)) << error;
  TEnvironment env;
  env.WinePrefix = dir / "prefix/";
  env.Home = dir.Path();
  env.User = "modder";
  env.XdgConfigHome = dir / ".config";
  env.XdgCacheHome = dir / ".cache";
  const TEnvironment saved = CurrentEnvironment();
  SetCurrentEnvironment(env);
  // Restores the saved environment in its destructor, so an ASSERT that returns early still leaves
  // the global environment as it was for later tests.
  struct TPutBack {
    const TEnvironment& Saved;
    ~TPutBack() { SetCurrentEnvironment(Saved); }
  } putBack{saved};
  TRecorderMessages quiet;
  const TDX2Game game(env, quiet);
  std::vector<std::pair<std::string, std::string>> files;
  // Contents before any command runs, to compare against after the restore.
  for (int kind : {pkUISettings, pkDefaultSettings, pkUserSettings}) {
    const std::string path = game.GetPath(kind);
    files.emplace_back(path, ReadFile(path));
  }

  const TRun none = RunCliArgs({"settings", "restore", "--yes"});
  EXPECT_EQ(none.Code, 1);
  EXPECT_TRUE(Has(none.Err, "error: There is no backup to restore of")) << none.Err;

  ASSERT_EQ(RunCliArgs({"settings", "optimal", "--yes"}).Code, 0);
  // The refused run comes first, while the backups made by optimal are still unrestored.
  const TRun refused = RunCliArgs({"settings", "restore"});
  const TRun run = RunCliArgs({"settings", "restore", "--yes"});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(run.Code, 0) << run.Err;
  for (const auto& [path, before] : files) {
    EXPECT_EQ(ReadFile(path), before) << path;
    // Only files that optimal backed up are expected in the messages.
    if (std::filesystem::exists(path + ".bak")) {
      EXPECT_TRUE(Has(refused.Err, path + "\n")) << refused.Err;
      EXPECT_TRUE(Has(run.Out, "restored " + path + " from " + path + ".bak\n")) << run.Out;
    }
  }
  EXPECT_FALSE(run.Out.empty());
}

}  // namespace
}  // namespace karvel
