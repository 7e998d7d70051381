/*
 * Tests TIonGame::CreateSettings, which fills the three model pointers it is given. SetUp writes a
 * sample game into a temporary folder and points the environment's prefix, home and XDG folders
 * there. Create clears the recorded messages before each call, so every check sees only the
 * messages of that call.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/iongame.h"
#include "common/tempdir.h"
#include "settings/models.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

class CreateSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(samplegame::WriteSampleGame(Dir / "prefix", "modder", &error)) << error;
    Env.WinePrefix = Dir / "prefix/";
    Env.Home = Dir.Path();
    Env.User = "modder";
    Env.XdgConfigHome = Dir / ".config";
    Env.XdgCacheHome = Dir / ".cache";
  }
  bool Create(TIonGame& game) {
    Messages.Shown.clear();
    return game.CreateSettings(UI, Defaults, User);
  }

  test::TTempDir Dir;
  TEnvironment Env;
  TRecorderMessages Messages;
  std::unique_ptr<TDXUISettings> UI;
  std::unique_ptr<TDXDefaultSettings> Defaults;
  std::unique_ptr<TDXUserSettings> User;
};

TEST_F(CreateSettingsTest, DeusEx2LoadsTheThreeModelsInOrderAndStopsAtTheFirstFailure) {
  TDX2Game game(Env, Messages);
  EXPECT_TRUE(Create(game));
  EXPECT_TRUE(Messages.Shown.empty());
  ASSERT_TRUE(UI && Defaults && User);
  EXPECT_EQ(UI->Path(), game.GetPath(pkUISettings));
  EXPECT_EQ(User->Path(), game.GetPath(pkUserSettings));

  // An engine file without its refresh rate: the HUD model stays, the rest is not made.
  test::WriteFile(game.GetPath(pkDefaultSettings), "[Flesh]\r\nMaxAnisotropy=2\r\n");
  // The pointers are reset first, so a null one afterwards proves that this call did not make the
  // model, rather than showing one kept from the earlier call.
  UI.reset();
  Defaults.reset();
  User.reset();
  EXPECT_FALSE(Create(game));
  EXPECT_NE(UI, nullptr);
  EXPECT_EQ(Defaults, nullptr);
  EXPECT_EQ(User, nullptr);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkWarning);

  // With the HUD file gone, the first model fails with the read-only warning. That warning is the
  // only message, so none of the later models tried to load and add its own.
  std::filesystem::remove(game.GetPath(pkUISettings));
  UI.reset();
  EXPECT_FALSE(Create(game));
  EXPECT_EQ(UI, nullptr);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0],
            std::make_pair(mkWarning, "Could not switch off read-only attribute on: " +
                                          game.GetPath(pkUISettings)));
}

TEST_F(CreateSettingsTest, NoInstallFolderLoadsNothingFromTheWorkingFolder) {
  // The prefix folder exists but holds no registry file, so no install folder is found and
  // InstallPath stays empty.
  Env.WinePrefix = Dir.MakeFolder("empty-prefix/");
  TDX2Game game(Env, Messages);
  ASSERT_TRUE(game.InstallPath.empty());
  EXPECT_FALSE(Create(game));
  EXPECT_EQ(UI, nullptr);
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkWarning);
}

TEST_F(CreateSettingsTest, Thief3MakesNoModels) {
  TThief3Game game(Env, Messages);
  // TThief3Game makes none of the three models, yet still reports success and shows no message.
  EXPECT_TRUE(Create(game));
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_TRUE(!UI && !Defaults && !User);
}

}  // namespace
}  // namespace karvel
