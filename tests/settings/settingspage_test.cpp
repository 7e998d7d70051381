/*
 * Checks that TSettingsPage shows three settings models (HUD, engine defaults, user bindings) as
 * control values, gathers the controls back into new models, rejects bad numeric edits before any
 * file is touched, and on Apply writes the files one after another. The fixture writes three INI
 * files into a temporary folder, loads a model from each, shows them on the page and clears the
 * recorded messages. The page is built over the fixture's own unique_ptr members, and an Apply
 * puts new models into them, which the tests see through Defaults.get() and UI.
 */
#include "settings/settingspage.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/tempdir.h"
#include "settings/iniconv.h"
#include "settings/inifile.h"

namespace karvel {
namespace {

// HUD flags read "Active" in any letter case as on and "NOT" as off. BioEnergyBar has no Active
// key and shows unchecked. The datalink window's stored position of 300, 50 selects the custom
// radio.
constexpr const char* kUIIni =
    "[Reticle]\r\nActive=NOT\r\n[Compass]\r\nActive=Active\r\n[HealthBar]\r\nActive=active\r\n"
    "[Ammo]\r\nActive=NOT\r\n[BioEnergyBar]\r\n[InnerFrame]\r\nActive=Active\r\n"
    "[DatalinkWindow.TimeDelayedTextWindow]\r\nPos_X=300\r\nPos_Y=50\r\n";
// Several values are shown changed rather than copied. FOV 55 shows as 61, MaxAnisotropy 3 is no
// combo item and shows as 1, Gamma 1.27 shows as 1.3, and CacheSizeMegs 64 shows as track position
// 7. The empty ShortIntroMovies__d with a filled _bak key leaves the intro check off.
constexpr const char* kDefaultIni =
    "[D3DDrv.D3DRenderDevice]\r\nDetailTextures=False\r\nUseTrilinear=True\r\n"
    "VolumetricLightning=False\r\nUseManualRefreshRate=True\r\nManualRefreshRateHz=85\r\n"
    "[Flesh]\r\nMouseLagThreshold=2\r\nMaxAnisotropy=3\r\nOverbright=False\r\n"
    "[WinDrv.WindowsClient]\r\nGamma=1.27\r\n[WindowManager]\r\nFOV__d=55\r\n"
    "[Conversations]\r\nRadialBarkDelayTime=4.9\r\n[Engine.GameEngine]\r\nCacheSizeMegs=64\r\n"
    "[PCStartup]\r\nShortIntroMovies__d=\r\nShortIntroMovies__d_bak=A.bik\r\n"
    "[BotDominationOverlay]\r\nGamma=2\r\n[InventoryMenuLayerBindings0]\r\nV=MenuBack\r\n"
    "[FontMappings]\r\nHudFont12__d=Tahoma,0.5,0.75\r\nHUD_Convo__d=Arial,1,1\r\n";
// The two bindings carry speeds -0.75 and 1. The speed bar shows 7, and an Apply rewrites both as
// 0.700000, keeping the minus sign on MouseY.
constexpr const char* kUserIni =
    "[GameInputBindings0]\r\nMouseY=MoveForwardBackward -0.75\r\nJoyY=MoveForwardBackward 1\r\n";

class SettingsPageCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIPath = Dir.Write("DX2UI.ini", kUIIni);
    DefaultPath = Dir.Write("Default.ini", kDefaultIni);
    UserPath = Dir.Write("User.ini", kUserIni);
    Load();
  }
  // A test can call this again after rewriting a file. Every model is replaced, and the messages
  // shown while loading are cleared, so each test counts only its own. An ASSERT here returns from
  // Load only, not from the calling test.
  void Load() {
    std::string error;
    UI = TDXUISettings::Load(UIPath, Messages, error);
    Defaults = TDXDefaultSettings::Load(DefaultPath, Messages, error);
    User = TDXUserSettings::Load(UserPath, Messages, error);
    ASSERT_TRUE(UI && Defaults && User) << error;
    Page.ShowSettings();
    Messages.Shown.clear();
  }
  // The search is by control name, in the order ControlValues returns. A missing name records a
  // failure and returns an empty string.
  std::string Value(const std::string& control) const {
    for (const auto& [name, value] : Page.ControlValues()) {
      if (name == control) return value;
    }
    ADD_FAILURE() << control;
    return "";
  }
  // Checks that the files are byte for byte as written in SetUp and that no ".bak" file exists. A
  // write first leaves a backup, so a missing backup shows that no write was started.
  void ExpectNothingWritten() {
    EXPECT_EQ(test::ReadFile(UIPath), kUIIni);
    EXPECT_EQ(test::ReadFile(DefaultPath), kDefaultIni);
    EXPECT_EQ(test::ReadFile(UserPath), kUserIni);
    for (const std::string& path : {UIPath, DefaultPath, UserPath}) {
      EXPECT_FALSE(std::filesystem::exists(path + ".bak")) << path;
    }
  }

  // Members are built in declaration order, so the models and Messages exist before Page, which is
  // declared last and is built over them.
  test::TTempDir Dir;
  std::string UIPath, DefaultPath, UserPath;
  TRecorderMessages Messages;
  std::unique_ptr<TDXUISettings> UI;
  std::unique_ptr<TDXDefaultSettings> Defaults;
  std::unique_ptr<TDXUserSettings> User;
  TSettingsPage Page{UI, Defaults, User, Messages};
};

TEST_F(SettingsPageCoreTest, ShowsTheModelsAsThePageShowsThem) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"RecticleCheck", "0"},
      {"HUDSizeTrack", "61"},  // FOV 55 clamped
      {"CompassCheck", "1"},
      {"HealthCheck", "1"},
      {"AmmoCheck", "0"},
      {"BioEnergyCheck", "0"},
      {"FrameCheck", "1"},
      {"OverbrightCheck", "0"},
      {"IntroMovieCheck", "0"},
      {"CacheTrack", "7"},
      {"GammaEdit", "1.3"},
      {"TurretGammaEdit", "2.0"},
      {"DetailTextureCheck", "0"},
      {"TrilinearCheck", "1"},
      {"VolumetricCheck", "0"},
      {"ManualRefreshCheck", "1"},
      {"HzEdit", "85"},
      {"MouseLagEdit", "2"},
      {"AniCombo", "1"},  // 3 is no item
      {"DirectToggleCheck", "1"},
      {"SpeedBar", "7"},  // 0.75 truncated
      {"BarkBar", "4"},
      {"FontNameCombo", "HudFont12__d"},
      {"ScaleEdit", "0.50"},
      {"LeadEdit", "0.75"},
      {"DLDefaultRadio", "0"},
      {"DLBottomRadio", "0"},
      {"DLCustomRadio", "1"},
      {"DLXEdit", "300"},
      {"DLYEdit", "50"},
  };
  EXPECT_EQ(Page.ControlValues(), expected);
  // Each font shows its scale and leading with two decimals, so the stored "1,1" of HUD_Convo__d
  // becomes "1.00,1.00".
  EXPECT_EQ(Page.FontValues(), (std::vector<std::pair<std::string, std::string>>{
                                   {"HudFont12__d", "0.50,0.75"}, {"HUD_Convo__d", "1.00,1.00"}}));
  EXPECT_TRUE(Page.CanApply());
  // Labels are derived from the track positions. Bark position 4 gives "4 s.", cache position 7
  // gives "64", and speed position 7 with a comma separator gives "0,7".
  EXPECT_EQ(BarkLabelText(Page.BarkBar), "4 s.");
  EXPECT_EQ(CacheSizeLabelText(Page.CacheTrack), "64");
  EXPECT_EQ(SpeedLabelText(Page.SpeedBar, ","), "0,7");

  // The user's separator shows in the page; the file always gets a point.
  Page.DecimalSeparator = ",";
  // Showing again is needed so that the edits pick up the comma separator.
  Page.ShowSettings();
  EXPECT_EQ(Page.GammaEdit, "1,3");
  EXPECT_EQ(Page.ScaleEdit, "0,50");
  // Gathering parses the comma text "1,3" back to 1.3, so the file value does not depend on the
  // user's separator.
  auto engine = Page.GatherDefaultSettings();
  ASSERT_NE(engine, nullptr);
  EXPECT_FLOAT_EQ(engine->Gamma, 1.3f);
}

TEST_F(SettingsPageCoreTest, GatherTakesThePageAndKeepsWhatItCannotShow) {
  auto ui = Page.GatherUISettings();
  auto engine = Page.GatherDefaultSettings();
  auto user = Page.GatherUserSettings();
  ASSERT_TRUE(ui && engine && user);
  EXPECT_EQ(ui->DatalinkMode, dlmCustom);
  EXPECT_EQ(ui->DatalinkX, 300);
  // The gathered values are the page's, not the file's. FOV is 61, not 55, anisotropy is 1, not 3,
  // and the bark delay is 4.0 from bar position 4, not 4.9.
  EXPECT_EQ(engine->HUDFieldOfView, 61);
  EXPECT_EQ(engine->Anisotropy, 1);
  EXPECT_EQ(engine->CacheSize, 64);
  EXPECT_FLOAT_EQ(engine->BarkDelay, 4.0f);
  EXPECT_FLOAT_EQ(engine->Gamma, 1.3f);
  EXPECT_FLOAT_EQ(user->MoveSpeed, 0.7f);
  // With the intro check off, the movie list comes from the ShortIntroMovies__d_bak key, "A.bik".
  EXPECT_EQ(engine->IntroMovieList, "A.bik");

  // Default and bottom keep the stored coordinates; a new custom choice starts at 198, 90.
  Page.DLCustomRadio = false;
  Page.DLBottomRadio = true;
  // Switching to bottom keeps X at 300. Switching back to custom resets the edits to 198, 90, not
  // to the stored 300, 50.
  Page.DatalinkGroupChange();
  ui = Page.GatherUISettings();
  EXPECT_EQ(ui->DatalinkMode, dlmBottom);
  EXPECT_EQ(ui->DatalinkX, 300);
  Page.DLBottomRadio = false;
  Page.DLCustomRadio = true;
  Page.DatalinkGroupChange();
  EXPECT_EQ(Page.DLXEdit, "198");
  EXPECT_EQ(Page.DLYEdit, "90");
}

TEST_F(SettingsPageCoreTest, InvalidNumbersStopApplyBeforeAnyFileIsWritten) {
  struct TCase {
    // The case names the edit through a pointer to member, so one loop can set any of the page's
    // string edits.
    std::string TSettingsPage::*Edit;
    const char* Text;
    TSettingsEdit Focus;
    const char* Message;
  };
  // Scale and leading edits report kNotAValidNumber. Every other edit reports
  // kInvalidNumberFormat, including inf, nan, the out-of-range float 1e39 and the out-of-range
  // integer.
  const TCase cases[] = {
      {&TSettingsPage::GammaEdit, "1.2.3", seGammaEdit, kInvalidNumberFormat},
      {&TSettingsPage::GammaEdit, "", seGammaEdit, kInvalidNumberFormat},
      {&TSettingsPage::GammaEdit, "inf", seGammaEdit, kInvalidNumberFormat},
      {&TSettingsPage::TurretGammaEdit, "nan", seTurretGammaEdit, kInvalidNumberFormat},
      {&TSettingsPage::TurretGammaEdit, "1e39", seTurretGammaEdit, kInvalidNumberFormat},
      {&TSettingsPage::HzEdit, "60 Hz", seHzEdit, kInvalidNumberFormat},
      {&TSettingsPage::MouseLagEdit, "", seMouseLagEdit, kInvalidNumberFormat},
      {&TSettingsPage::DLXEdit, "abc", seDLXEdit, kInvalidNumberFormat},
      {&TSettingsPage::DLYEdit, "99999999999", seDLYEdit, kInvalidNumberFormat},
      {&TSettingsPage::ScaleEdit, "abc", seScaleEdit, kNotAValidNumber},
      {&TSettingsPage::LeadEdit, "", seLeadEdit, kNotAValidNumber},
  };
  for (const TCase& c : cases) {
    // Showing the settings and then pressing Optimal resets the page before each case, so only the
    // one bad edit differs between runs.
    Page.ShowSettings();
    Page.OptimalBtnClick();
    Page.DLBottomRadio = false;
    Page.DLCustomRadio = true;  // so the datalink edits count
    Page.*c.Edit = c.Text;
    Messages.Shown.clear();
    EXPECT_FALSE(Page.ApplyChangesBtnClick()) << c.Text;
    EXPECT_EQ(Page.InvalidEdit, c.Focus) << c.Text;
    ASSERT_EQ(Messages.Shown.size(), 2u) << c.Text;
    EXPECT_EQ(Messages.Shown[1], std::make_pair(mkError, std::string(c.Message))) << c.Text;
    ExpectNothingWritten();
  }
  // A disabled refresh-rate edit cannot be corrected: its text does not count.
  Page.ShowSettings();
  // With the manual refresh check off, the empty Hz edit is not parsed, and the gathered rate
  // stays the 85 read from the file.
  Page.ManualRefreshCheck = false;
  Page.HzEdit = "";
  auto engine = Page.GatherDefaultSettings();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->RefreshRate, 85);
}

TEST_F(SettingsPageCoreTest, FontEditsAndSetFontFactorsChangeTheCurrentEntries) {
  Page.ScaleEdit = "abc";
  // A rejected edit shows the error and leaves font 0's scale at 0.5. The accepted "1,25" goes
  // straight into the current model's entry.
  EXPECT_FALSE(Page.ScaleEditExit());
  EXPECT_EQ(Messages.Shown.back(), std::make_pair(mkError, std::string(kNotAValidNumber)));
  EXPECT_FLOAT_EQ(Defaults->FontAt(0).Scale, 0.5f);
  Page.ScaleEdit = "1,25";
  EXPECT_TRUE(Page.ScaleEditExit());
  EXPECT_FLOAT_EQ(Defaults->FontAt(0).Scale, 1.25f);

  // "hud_convo__d" does not match "HUD_Convo__d", so the factors 2, 2 are ignored and the scale
  // stays 1.0.
  Page.SetFontFactors("hud_convo__d", 2, 2);  // names match with letter case
  EXPECT_FLOAT_EQ(Defaults->FontAt(1).Scale, 1.0f);
  Page.SetFontFactors("HUD_Convo__d", 0.6f, 0.8f);
  EXPECT_FLOAT_EQ(Defaults->FontAt(1).Leading, 0.8f);
  // Selecting entry 1 reloads the edits from that font, showing the 0.6 set above as "0.60".
  Page.FontNameCombo = 1;
  Page.FontNameComboChange();
  EXPECT_EQ(Page.ScaleEdit, "0.60");
}

TEST_F(SettingsPageCoreTest, ApplyWritesOnlyTheChangedKeysAndMakesTheNewModelsCurrent) {
  // Refusing the confirmation makes Apply return false before any file or backup is written.
  Messages.ConfirmAnswer = false;
  Page.CompassCheck = false;
  EXPECT_FALSE(Page.ApplyChangesBtnClick());
  ExpectNothingWritten();

  Messages.ConfirmAnswer = true;
  Messages.Shown.clear();
  const TDXDefaultSettings* before = Defaults.get();
  ASSERT_TRUE(Page.ApplyChangesBtnClick());
  EXPECT_EQ(Messages.Shown.back(), std::make_pair(mkInformation, std::string(kSettingsSaved)));
  // A successful Apply replaces the engine model object rather than editing it in place.
  EXPECT_NE(Defaults.get(), before);
  EXPECT_FALSE(UI->Compass);
  // Only the Compass key changes in the HUD file. The expected text is the original with that one
  // key rewritten.
  EXPECT_EQ(test::ReadFile(UIPath), ini::WriteString(kUIIni, "Compass", "Active", "NOT"));
  const TIniFile engine(DefaultPath);
  // Gamma, FOV and anisotropy are written as the page shows them (1.3, 61, 1), which differs from
  // the values the file held.
  EXPECT_EQ(engine.ReadString("WinDrv.WindowsClient", "Gamma", ""), "1.3");
  EXPECT_EQ(engine.ReadString("WindowManager", "FOV__d", ""), "61");
  EXPECT_EQ(engine.ReadString("Flesh", "MaxAnisotropy", ""), "1");
  EXPECT_EQ(engine.ReadString("FontMappings", "HudFont12__d", ""), "Tahoma,0.50,0.75");
  EXPECT_EQ(test::ReadFile(UserPath),
            "[GameInputBindings0]\r\nMouseY=MoveForwardBackward -0.700000\r\n"
            "JoyY=MoveForwardBackward 0.700000\r\n");

  // Font edits after an Apply reach the new model's entries.
  Page.ScaleEdit = "0.9";
  // ConfirmAnswer is still true, so the second Apply proceeds without a new answer.
  ASSERT_TRUE(Page.ApplyChangesBtnClick());
  EXPECT_EQ(engine.ReadString("FontMappings", "HudFont12__d", ""), "Tahoma,0.90,0.75");
}

TEST_F(SettingsPageCoreTest, AFileThatCannotBeWrittenEndsApplyAtThatFile) {
  // A folder where Default.ini was: neither its backup nor its write can succeed.
  std::filesystem::remove(DefaultPath);
  // The folder at DefaultPath makes both the backup and the write of Default.ini fail. The HUD
  // file comes before it and is still written.
  std::filesystem::create_directory(DefaultPath);
  const TDXDefaultSettings* engineBefore = Defaults.get();
  const TDXUserSettings* userBefore = User.get();
  Page.CompassCheck = false;
  // The speed is changed as well, so that the user file has something to write if Apply ever went
  // on past the failure.
  Page.SpeedBar = 12;
  EXPECT_FALSE(Page.ApplyChangesBtnClick());
  ASSERT_EQ(Messages.Shown.size(), 2u);
  EXPECT_EQ(Messages.Shown[1].first, mkError);
  // The second recorded message is the error, and it names the file that could not be written.
  EXPECT_NE(Messages.Shown[1].second.find(DefaultPath), std::string::npos);
  // The HUD file was written and its model is the reference now; the later ones are not.
  EXPECT_EQ(test::ReadFile(UIPath), ini::WriteString(kUIIni, "Compass", "Active", "NOT"));
  EXPECT_FALSE(UI->Compass);
  // The engine and user models stay the same objects, and User.ini is neither written nor backed
  // up, so Apply stops at the failing file.
  EXPECT_EQ(Defaults.get(), engineBefore);
  EXPECT_EQ(User.get(), userBefore);
  EXPECT_EQ(test::ReadFile(UserPath), kUserIni);
  EXPECT_FALSE(std::filesystem::exists(UserPath + ".bak"));
}

TEST_F(SettingsPageCoreTest, AnUnreadableSpeedIsKeptUnlessTheUserChoosesOne) {
  test::WriteFile(UserPath, "[GameInputBindings0]\r\nW=MoveForwardBackward fast\r\n");
  Load();
  // "fast" cannot be read as a speed, so the model marks the speed as unreadable.
  ASSERT_EQ(User->MoveSpeedState(), msUnreadable);
  Messages.ConfirmAnswer = true;
  // Without a move of the speed bar, Apply leaves the unreadable binding exactly as it was.
  ASSERT_TRUE(Page.ApplyChangesBtnClick());
  EXPECT_EQ(test::ReadFile(UserPath), "[GameInputBindings0]\r\nW=MoveForwardBackward fast\r\n");
  Page.SpeedBarMoved = true;
  // Once the bar is marked as moved, position 12 is written as 1.200000, just as position 7 was
  // written as 0.700000.
  Page.SpeedBar = 12;
  ASSERT_TRUE(Page.ApplyChangesBtnClick());
  EXPECT_EQ(test::ReadFile(UserPath), "[GameInputBindings0]\r\nW=MoveForwardBackward 1.200000\r\n");
}

// All three unique_ptrs are null. The page then changes no control, refuses to apply and records
// no message.
TEST(SettingsPageWithoutModels, KeepsItsInitialValuesAndCannotApply) {
  TRecorderMessages messages;
  std::unique_ptr<TDXUISettings> ui;
  std::unique_ptr<TDXDefaultSettings> defaults;
  std::unique_ptr<TDXUserSettings> user;
  TSettingsPage page(ui, defaults, user, messages);
  const auto initial = page.ControlValues();
  page.ShowSettings();
  page.OptimalBtnClick();
  EXPECT_EQ(page.ControlValues(), initial);
  EXPECT_FALSE(page.CanApply());
  EXPECT_FALSE(page.ApplyChangesBtnClick());
  EXPECT_TRUE(messages.Shown.empty());
}

}  // namespace
}  // namespace karvel
