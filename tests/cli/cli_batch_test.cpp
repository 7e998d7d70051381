/*
 * Runs the batch command of the command line in process against a sample game. SetUp writes the
 * sample prefix and swaps the process-wide current environment for one pointing into the temporary
 * folder. TearDown restores the saved environment, so later tests see the old one. Batch writes
 * the XML to mods/batch.xml, places the command and that file before the options, and returns the
 * exit code and both captured streams.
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

class CliBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(samplegame::WriteSampleGame(Dir / "prefix", "modder", &error)) << error;
    FSaved = CurrentEnvironment();
    TEnvironment env;
    env.WinePrefix = Dir / "prefix";
    env.Home = Dir / "home";
    env.User = "modder";
    env.XdgConfigHome = Dir / "home/.config";
    env.XdgCacheHome = Dir / "home/.cache";
    SetCurrentEnvironment(env);
  }
  void TearDown() override { SetCurrentEnvironment(FSaved); }

  TRun Batch(const std::string& xml, std::vector<std::string> options) {
    options.insert(options.begin(), {"batch", Dir.Write("mods/batch.xml", xml)});
    std::ostringstream out, err;
    const int code = cli::RunCli(options, out, err);
    return {code, out.str(), err.str()};
  }

  test::TTempDir Dir;

 private:
  TEnvironment FSaved;
};

TEST_F(CliBatchTest, PrintsALinePerDatabaseAndTexture) {
  const std::string xml = R"(<dximport>
    <ibdfile name="common">
      <resource type="texture" name="Nope"><imagename>a.bmp</imagename></resource>
      <resource type="texture" name=""/>
      <resource type="sound" name="Sounds.Guards.Alert01"/>
    </ibdfile>
    <ibdfile name="Docks"><resource type="script" name="x"/></ibdfile>
  </dximport>)";
  // With thief3 the databases take the .ibt extension, and the file is found as Common.ibt. The
  // missing texture and the nameless resource fail. The sound and script resources print nothing,
  // so Docks prints only its name.
  const TRun run = Batch(xml, {"--game", "thief3"});
  EXPECT_EQ(run.Code, 1);
  const std::string maps = Dir / "prefix/drive_c/Games/Thief Deadly Shadows/Content/T3/Maps/";
  EXPECT_EQ(run.Out,
            "common.ibt\n  Nope: failed (no entry of that name in " + maps +
                "Common.ibt)\n  (no name): failed (the resource has no name)\nDocks.ibt\n");
  EXPECT_EQ(run.Err,
            "error: Some files failed to import in: common.ibt\n"
            "warning: Not all files were imported successfully\n");

  // With dx2 the extension is .ibd, and a database with no resources still succeeds with code 0.
  const TRun skipped = Batch("<dximport><ibdfile name=\"Common\"/></dximport>", {"--game", "dx2"});
  EXPECT_EQ(skipped.Code, 0);
  EXPECT_EQ(skipped.Out.rfind("Common.ibd\n", 0), 0u);
  // The summary is a message: the console puts it where it puts messages.
  EXPECT_NE((skipped.Out + skipped.Err).find("Success! All files (0 total) were imported!\n"),
            std::string::npos);
}

TEST_F(CliBatchTest, FailsWithoutAGameOrAWellFormedFile) {
  // The sample game installs both games, so without --game the command refuses with code 1. An
  // unknown game name exits with 2 instead.
  const TRun both = Batch("<dximport/>", {});
  EXPECT_EQ(both.Code, 1);
  EXPECT_EQ(both.Err,
            "error: both games are installed; choose one with --game dx2 or --game thief3\n");
  const TRun broken = Batch("<dximport>", {"--game", "dx2"});
  EXPECT_EQ(broken.Code, 1);
  EXPECT_EQ(broken.Err.rfind("error: Import file parse error: line 1, column 11: ", 0), 0u)
      << broken.Err;
  EXPECT_EQ(Batch("<dximport/>", {"--game", "quake"}).Code, 2);
}

}  // namespace
}  // namespace karvel
