/*
 * Checks karvel-cli settings show and settings optimal against a sample Deus Ex 2 install. The
 * fixture writes a sample Wine prefix in SetUp and swaps in an environment pointing at it, putting
 * the saved one back in TearDown. A TDX2Game built on the same environment supplies the paths of
 * the UI, default and user settings files. Tests write or read those INI files directly and
 * compare them with the name=value lines the command prints.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/iongame.h"
#include "cli/commands.h"
#include "common/tempdir.h"
#include "platform/environment.h"
#include "settings/inifile.h"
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

// SetUp must succeed in writing the sample game before Saved is taken, since TearDown restores
// Saved unconditionally.
class CliSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(samplegame::WriteSampleGame(Dir / "prefix", "modder", &error)) << error;
    TEnvironment env;
    env.WinePrefix = Dir / "prefix/";
    env.Home = Dir.Path();
    env.User = "modder";
    env.XdgConfigHome = Dir / ".config";
    env.XdgCacheHome = Dir / ".cache";
    Saved = CurrentEnvironment();
    SetCurrentEnvironment(env);
    // The game object is only asked for paths, so its messages go to a recorder that is not read.
    TRecorderMessages quiet;
    const TDX2Game game(env, quiet);
    UIPath = game.GetPath(pkUISettings);
    DefaultPath = game.GetPath(pkDefaultSettings);
    UserPath = game.GetPath(pkUserSettings);
  }
  void TearDown() override { SetCurrentEnvironment(Saved); }

  test::TTempDir Dir;
  TEnvironment Saved;
  std::string UIPath, DefaultPath, UserPath;
};

TEST_F(CliSettingsTest, ShowPrintsEveryControlThenTheFonts) {
  // Lines end in CRLF, as the sample INI files are written.
  test::WriteFile(UIPath,
                  "[Reticle]\r\nActive=NOT\r\n[Compass]\r\nActive=Active\r\n"
                  "[DatalinkWindow.TimeDelayedTextWindow]\r\nPos_X=300\r\nPos_Y=50\r\n");
  test::WriteFile(DefaultPath,
                  "[D3DDrv.D3DRenderDevice]\r\nUseManualRefreshRate=True\r\n"
                  "ManualRefreshRateHz=85\r\n[Flesh]\r\nMouseLagThreshold=2\r\n"
                  "MaxAnisotropy=16\r\n[WinDrv.WindowsClient]\r\nGamma=1.27\r\n"
                  "[WindowManager]\r\nFOV__d=66\r\n[Conversations]\r\n"
                  "RadialBarkDelayTime=7\r\n[Engine.GameEngine]\r\nCacheSizeMegs=8\r\n"
                  "[PCStartup]\r\nShortIntroMovies__d=A.bik\r\n[FontMappings]\r\n"
                  "HudFont12__d=Tahoma,0.5,0.75\r\nHUD_Convo__d=Arial,1,1\r\n");
  test::WriteFile(UserPath, "[GameInputBindings0]\r\nW=MoveForwardBackward -1.25\r\n");
  const TRun run = RunCliArgs({"settings", "show"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // Values as derived from the files above: Active=NOT gives RecticleCheck=0 and Active=Active
  // gives CompassCheck=1, Gamma=1.27 is shown with one decimal as 1.3, and FOV__d=66 becomes
  // HUDSizeTrack=66. Font scales 0.5 and 0.75 are shown with two decimals, the datalink position
  // 300,50 selects the custom radio, and the font lines come after every control.
  EXPECT_EQ(run.Out,
            "RecticleCheck=0\nHUDSizeTrack=66\nCompassCheck=1\nHealthCheck=0\nAmmoCheck=0\n"
            "BioEnergyCheck=0\nFrameCheck=0\nOverbrightCheck=0\nIntroMovieCheck=1\n"
            "CacheTrack=4\nGammaEdit=1.3\nTurretGammaEdit=0.0\nDetailTextureCheck=0\n"
            "TrilinearCheck=0\nVolumetricCheck=0\nManualRefreshCheck=1\nHzEdit=85\n"
            "MouseLagEdit=2\nAniCombo=16\nDirectToggleCheck=0\nSpeedBar=12\nBarkBar=7\n"
            "FontNameCombo=HudFont12__d\nScaleEdit=0.50\nLeadEdit=0.75\nDLDefaultRadio=0\n"
            "DLBottomRadio=0\nDLCustomRadio=1\nDLXEdit=300\nDLYEdit=50\n"
            "HudFont12__d=0.50,0.75\nHUD_Convo__d=1.00,1.00\n");
}

TEST_F(CliSettingsTest, OptimalWritesOnlyWhenConfirmed) {
  const std::string before = test::ReadFile(DefaultPath);
  // Without --yes nothing is written: no change and no backup.
  const TRun refused = RunCliArgs({"settings", "optimal"});
  EXPECT_EQ(refused.Code, 1);
  EXPECT_EQ(test::ReadFile(DefaultPath), before);
  EXPECT_FALSE(std::filesystem::exists(DefaultPath + ".bak"));

  const TRun run = RunCliArgs({"settings", "optimal", "--yes"});
  EXPECT_EQ(run.Code, 0) << run.Err;
  // Messages go to the error stream, apart from what a command prints as its result.
  EXPECT_NE(run.Err.find("Settings have been saved successfully!"), std::string::npos);
  // The backup holds the file as it was before optimal changed it.
  EXPECT_EQ(test::ReadFile(DefaultPath + ".bak"), before);
  EXPECT_EQ(TIniFile(DefaultPath).ReadString("WindowManager", "FOV__d", ""), "68");

  const TRun shown = RunCliArgs({"settings", "show"});
  // A later show reflects the values optimal wrote, such as HUDSizeTrack following FOV__d=68.
  for (const char* line : {"HUDSizeTrack=68\n", "DLBottomRadio=1\n", "SpeedBar=8\n",
                           "CacheTrack=5\n", "SmallFont10__d=0.60,0.80\n"}) {
    EXPECT_NE(shown.Out.find(line), std::string::npos) << line;
  }
}

TEST_F(CliSettingsTest, NoDeusEx2InstallIsAnError) {
  // Starts from the fixture's environment but points the prefix and home at empty folders, so no
  // install is found; TearDown still restores the saved environment.
  TEnvironment env = CurrentEnvironment();
  env.WinePrefix = Dir.MakeFolder("empty-prefix/");
  env.Home = Dir.MakeFolder("empty-home/");
  SetCurrentEnvironment(env);
  const TRun run = RunCliArgs({"settings", "show"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_EQ(run.Out, "");
  EXPECT_NE(run.Err.find("Could not determine Deus Ex 2"), std::string::npos);
}

}  // namespace
}  // namespace karvel
