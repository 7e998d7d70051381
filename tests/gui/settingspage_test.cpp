/*
 * Tests the Deus Ex 2 settings page of the main form against the three ini files the sample game
 * writes: UI, default and user settings. SetUp records each file's path and original text;
 * expected results are built by applying the same key writes to that text with the ini functions,
 * so any change to another byte fails. The tests load the page, apply the optimal preset, confirm
 * or cancel Apply, check that backups keep the first originals, reject bad numbers, commit font
 * factors on focus loss, handle a missing UI file, and finally check that every control of each
 * group box fits its text without touching a neighbour.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <filesystem>

#include "app/gui/mainform.h"
#include "app/gui/qtservices.h"
#include "common/tempdir.h"
#include "settings/gui/settingsframe.h"
#include "settings/inifile.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

// Makes the process's QApplication on the first call; argc and argv stay static because
// QApplication keeps using them.
QApplication& App() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    TKarvelApplication::ApplyFont();
    return a;
  }();
  return *app;
}

// Saves a picture of the widget as name plus ".png" in the build's screenshots folder; a failed
// save is a test failure.
void Screenshot(QWidget& widget, const std::string& name) {
  const QString folder = QStringLiteral(KARVEL_BINARY_DIR "/screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + QString::fromStdString(name) +
                                 QStringLiteral(".png")));
}

// The platform in the screenshot names, so X11 and offscreen runs keep both.
std::string Platform() { return QApplication::platformName().toStdString(); }

// One ini edit for Written: section and key name the entry.
struct TWrite {
  const char* Section;
  const char* Key;
  const char* Value;  // null: delete
};

// What a file holds after these key writes, each changing only its own line.
std::string Written(std::string text, std::initializer_list<TWrite> writes) {
  // Writes run in order, so a later write to the same key wins, as the second SmallFont10__d write
  // below does.
  for (const TWrite& w : writes) {
    text = w.Value ? ini::WriteString(text, w.Section, w.Key, w.Value)
                   : ini::DeleteKey(text, w.Section, w.Key);
  }
  return text;
}

class SettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    std::string error;
    ASSERT_TRUE(samplegame::WriteSampleGame(Dir / "prefix", "modder", &error)) << error;
    Env.WinePrefix = Dir / "prefix/";
    Env.Home = Dir.Path();
    Env.User = "modder";
    Env.XdgConfigHome = Dir / ".config";
    Env.XdgCacheHome = Dir / ".cache";
    // The game object is made here only to ask for the three settings paths.
    const TDX2Game game(Env, Messages);
    UIPath = game.GetPath(pkUISettings);
    DefaultPath = game.GetPath(pkDefaultSettings);
    UserPath = game.GetPath(pkUserSettings);
    UIText = test::ReadFile(UIPath);
    DefaultText = test::ReadFile(DefaultPath);
    UserText = test::ReadFile(UserPath);
    // All three files must hold text, or the byte comparisons below would prove nothing.
    ASSERT_FALSE(UIText.empty() || DefaultText.empty() || UserText.empty());
    // Messages from building the game are dropped, so tests count only the form's own.
    Messages.Shown.clear();
  }
  // No file dialog service here; the chooser always answers 1, which selects Deus Ex 2.
  std::unique_ptr<TMainForm> Start() {
    TMainFormServices services;
    services.Messages = &Messages;
    services.Environment = Env;
    services.ChooseGame = [] { return 1; };
    auto form = std::make_unique<TMainForm>(services);
    form->show();
    QApplication::processEvents();
    form->OnIdleRefresh();
    return form;
  }
  // Nothing written: each file byte-equal to its original and no backup made.
  void ExpectFilesUntouched() {
    EXPECT_EQ(test::ReadFile(UIPath), UIText);
    EXPECT_EQ(test::ReadFile(DefaultPath), DefaultText);
    EXPECT_EQ(test::ReadFile(UserPath), UserText);
    for (const std::string& path : {UIPath, DefaultPath, UserPath}) {
      EXPECT_FALSE(std::filesystem::exists(path + ".bak")) << path;
    }
  }

  test::TTempDir Dir;
  TEnvironment Env;
  TRecorderMessages Messages;
  std::string UIPath, DefaultPath, UserPath;
  std::string UIText, DefaultText, UserText;  // as the sample game wrote them
};

TEST_F(SettingsPageTest, ShowsTheFilesAndWritesSetOptimalOnApply) {
  auto form = Start();
  TSettingsFrame& page = *form->SettingsFrame;
  EXPECT_TRUE(Messages.Shown.empty());
  ASSERT_TRUE(form->ApplyChangesBtn->isEnabled());
  ASSERT_TRUE(form->OptimalBtn->isEnabled());

  // As the sample's files hold them: FOV 85 clamped to 70, 32 MB, bark 4.0, speed 1.
  EXPECT_TRUE(page.CompassCheck->isChecked());
  EXPECT_FALSE(page.BioEnergyCheck->isChecked());
  EXPECT_EQ(page.HUDSizeTrack->value(), 70);
  EXPECT_EQ(page.HUDSizeLbl->text(), "70");
  // Slider position 6 stands for 32 MB; the position is not the megabyte count.
  EXPECT_EQ(page.CacheTrack->value(), 6);
  EXPECT_EQ(page.CacheSizeLbl->text(), "32");
  EXPECT_EQ(page.BarkLbl->text(), "4 s.");
  EXPECT_EQ(page.SpeedLbl->text(), "1.0");
  EXPECT_EQ(page.HzEdit->text(), "60");
  // The refresh-rate edit is shown but not editable.
  EXPECT_FALSE(page.HzEdit->isEnabled());
  EXPECT_EQ(page.AniCombo->currentText(), "2");
  EXPECT_EQ(page.GammaEdit->text(), "1.2");
  EXPECT_TRUE(page.DLDefaultRadio->isChecked());
  // With the default datalink place chosen, its position edits stay off.
  EXPECT_FALSE(page.DLXEdit->isEnabled());
  EXPECT_GT(page.FontNameCombo->count(), 1);
  EXPECT_EQ(page.FontNameCombo->currentText(), "HudFont12__d");
  EXPECT_EQ(page.ScaleEdit->text(), "0.60");
  Screenshot(*form, "settings-loaded-" + Platform());

  // Custom fills the edits with the default place and enables them.
  page.DLCustomRadio->click();
  // 198 is the default X position filled in by choosing Custom.
  EXPECT_EQ(page.DLXEdit->text(), "198");
  EXPECT_TRUE(page.DLYEdit->isEnabled());

  // The preset moves the datalink to the bottom, which turns the custom edits off again.
  form->OptimalBtn->click();
  EXPECT_EQ(page.HUDSizeTrack->value(), 68);
  EXPECT_TRUE(page.DLBottomRadio->isChecked());
  EXPECT_FALSE(page.DLXEdit->isEnabled());
  EXPECT_EQ(page.CacheSizeLbl->text(), "16");
  EXPECT_EQ(page.SpeedLbl->text(), "0.8");
  EXPECT_EQ(page.TurretGammaEdit->text(), "2.5");
  EXPECT_EQ(page.AniCombo->currentText(), "1");
  Screenshot(*form, "settings-optimal-" + Platform());
  // SmallFont10__d is one of the fonts the preset shrinks.
  page.FontNameCombo->setCurrentIndex(page.FontNameCombo->findText("SmallFont10__d"));
  EXPECT_EQ(page.ScaleEdit->text(), "0.60");
  EXPECT_EQ(page.LeadEdit->text(), "0.80");
  // Neither the preset nor the font change asks or reports anything.
  EXPECT_TRUE(Messages.Shown.empty());

  // A yes answer gives exactly two messages: the confirmation, then the saved notice.
  Messages.ConfirmAnswer = true;
  form->ApplyChangesBtn->click();
  ASSERT_EQ(Messages.Shown.size(), 2u);
  EXPECT_EQ(Messages.Shown[0], std::make_pair(mkConfirmation, std::string(kApplyConfirmation)));
  EXPECT_EQ(Messages.Shown[1], std::make_pair(mkInformation, std::string(kSettingsSaved)));

  // The UI file changes in three keys only: the bio energy bar switched on and the datalink placed
  // at 10,400.
  EXPECT_EQ(test::ReadFile(UIPath),
            Written(UIText, {{"BioEnergyBar", "Active", "Active"},
                             {"DatalinkWindow.TimeDelayedTextWindow", "Pos_X", "10"},
                             {"DatalinkWindow.TimeDelayedTextWindow", "Pos_Y", "400"}}));
  // The preset's fonts that the file maps get 0.60 and 0.80; every other byte stays.
  std::string fontsOptimal = DefaultText;
  for (const char* name :
       {"SmallFont10__d", "MediumFont16__d", "HudFont12__d", "HudFont14__d", "HudFont16__d",
        "HUD_HelpText__d", "HUD_SmallText__d", "HUD_CornerHelpText__d", "HUD_DataLink__d",
        "HUD_Inventory__d", "HUD_Convo__d"}) {
    // Fonts the file does not map are skipped, not added.
    const std::string value = ini::ReadString(DefaultText, "FontMappings", name, "");
    if (value.empty()) continue;
    // The font name before the first comma is kept, e.g. "Arial,1.00,1.00" becomes
    // "Arial,0.60,0.80".
    const std::string font = value.substr(0, value.find(','));
    fontsOptimal = ini::WriteString(fontsOptimal, "FontMappings", name, font + ",0.60,0.80");
  }
  // The intro movie list is emptied and its old value kept under a "_bak" key; the V, B and N menu
  // bindings are redistributed among the three menu layers.
  EXPECT_EQ(
      test::ReadFile(DefaultPath),
      Written(fontsOptimal, {{"D3DDrv.D3DRenderDevice", "VolumetricLightning", "False"},
                             {"Flesh", "MouseLagThreshold", "0"},
                             {"Flesh", "MaxAnisotropy", "1"},
                             {"Flesh", "Overbright", "False"},
                             {"WindowManager", "FOV__d", "68"},
                             {"Conversations", "RadialBarkDelayTime", "5.0"},
                             {"Engine.GameEngine", "CacheSizeMegs", "16"},
                             {"PCStartup", "ShortIntroMovies__d", ""},
                             {"PCStartup", "ShortIntroMovies__d_bak",
                              "Legal.bik;Studio_Logo.bik;Publisher_Logo.bik"},
                             {"BotDominationOverlay", "Gamma", "2.5"},
                             {"InventoryMenuLayerBindings0", "V", "MenuBack"},
                             {"InventoryMenuLayerBindings0", "B", "ToggleBiomodMenu"},
                             {"InventoryMenuLayerBindings0", "N", "ToggleDataVaultWindow"},
                             {"BiomodInstallMenuLayerBindings0", "B", "MenuBack"},
                             {"BiomodInstallMenuLayerBindings0", "V", "ToggleInventoryMenu"},
                             {"BiomodInstallMenuLayerBindings0", "N", "ToggleDataVaultWindow"},
                             {"DatavaultMenuLayerBindings0", "N", "MenuBack"},
                             {"DatavaultMenuLayerBindings0", "V", "ToggleInventoryMenu"},
                             {"DatavaultMenuLayerBindings0", "B", "ToggleBiomodMenu"},
                             {"FontMappings", "SmallFont10__d", "Verdana,0.60,0.80"}}));
  // The user file changes only the four movement keys, to speed 0.8.
  EXPECT_EQ(test::ReadFile(UserPath),
            Written(UserText, {{"GameInputBindings0", "W", "MoveForwardBackward 0.800000"},
                               {"GameInputBindings0", "S", "MoveForwardBackward -0.800000"},
                               {"GameInputBindings0", "Up", "MoveForwardBackward 0.800000"},
                               {"GameInputBindings0", "Down", "MoveForwardBackward -0.800000"}}));
  // Each backup holds the text from before the first Apply.
  EXPECT_EQ(test::ReadFile(UIPath + ".bak"), UIText);
  EXPECT_EQ(test::ReadFile(DefaultPath + ".bak"), DefaultText);
  EXPECT_EQ(test::ReadFile(UserPath + ".bak"), UserText);

  // The written models are the reference now: a second Apply changes only what moved.
  const std::string userAfter = test::ReadFile(UserPath);
  page.FontNameCombo->setCurrentIndex(page.FontNameCombo->findText("ConversationFont__d"));
  // A comma is taken as the decimal mark: "1,25" is stored as 1.25.
  page.ScaleEdit->setText(QStringLiteral("1,25"));
  Messages.Shown.clear();
  form->ApplyChangesBtn->click();
  EXPECT_EQ(Messages.Shown.back().second, kSettingsSaved);
  // Only the scale changes; the font name and the lead factor 0.90 stay.
  EXPECT_EQ(TIniFile(DefaultPath).ReadString("FontMappings", "ConversationFont__d", ""),
            "Georgia,1.25,0.90");
  // The user file did not change this time, and its backup still holds the first original, not the
  // first Apply's result.
  EXPECT_EQ(test::ReadFile(UserPath), userAfter);
  EXPECT_EQ(test::ReadFile(UserPath + ".bak"), UserText);
}

TEST_F(SettingsPageTest, CancelAndInvalidNumbersWriteNothing) {
  auto form = Start();
  TSettingsFrame& page = *form->SettingsFrame;
  form->OptimalBtn->click();
  // Declining the confirmation writes no file and makes no backup.
  Messages.ConfirmAnswer = false;
  form->ApplyChangesBtn->click();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkConfirmation);
  ExpectFilesUntouched();

  Messages.ConfirmAnswer = true;
  Messages.Shown.clear();
  // "1.2.3" is not a number; the check runs after the confirmation, so the error is the second
  // message.
  page.GammaEdit->setText(QStringLiteral("1.2.3"));
  form->ApplyChangesBtn->click();
  ASSERT_EQ(Messages.Shown.size(), 2u);
  EXPECT_EQ(Messages.Shown[1], std::make_pair(mkError, std::string("Invalid number format")));
  // Focus goes to the edit that holds the bad value.
  EXPECT_EQ(form->focusWidget(), page.GammaEdit);
  ExpectFilesUntouched();
}

TEST_F(SettingsPageTest, LeavingAFontEditStoresItsFactorOrRefusesIt) {
  auto form = Start();
  TSettingsFrame& page = *form->SettingsFrame;
  // An active window is needed for the focus moves below to take effect.
  form->activateWindow();
  QApplication::processEvents();
  const TDXFontInstance& font = form->FDefaultSettings->FontAt(page.FontNameCombo->currentIndex());
  const float scale = font.Scale;
  struct TCase {
    const char* Text;
    float Scale;
    bool Refused;
  };
  // "abc" is refused with one error and leaves the stored scale as it was; "1,5" is stored as 1.5
  // with no message.
  for (const TCase& c : {TCase{"abc", scale, true}, TCase{"1,5", 1.5f, false}}) {
    Messages.Shown.clear();
    page.ScaleEdit->setFocus();
    QApplication::processEvents();
    page.ScaleEdit->setText(QString::fromLatin1(c.Text));
    // Moving focus away from ScaleEdit is what commits its text.
    page.LeadEdit->setFocus();
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(form->FDefaultSettings->FontAt(page.FontNameCombo->currentIndex()).Scale,
                    c.Scale)
        << c.Text;
    EXPECT_EQ(Messages.Shown.size(), c.Refused ? 1u : 0u) << c.Text;
    // The guard keeps the index valid when the count check above failed.
    if (c.Refused && !Messages.Shown.empty()) {
      EXPECT_EQ(Messages.Shown[0], std::make_pair(mkError, std::string(kNotAValidNumber)));
    }
  }
}

TEST_F(SettingsPageTest, PageWithoutItsModelsCannotBeAppliedOrPreset) {
  // Without the UI file the page loads no models: one warning names the file and FUISettings stays
  // null.
  std::filesystem::remove(UIPath);
  auto form = Start();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0],
            std::make_pair(mkWarning, "Could not switch off read-only attribute on: " + UIPath));
  EXPECT_EQ(form->FUISettings, nullptr);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->Settings);
  EXPECT_FALSE(form->ApplyChangesBtn->isEnabled());
  EXPECT_FALSE(form->OptimalBtn->isEnabled());
  // The initial values stay, and a handler called anyway writes nothing.
  EXPECT_EQ(form->SettingsFrame->HUDSizeTrack->value(), 61);
  EXPECT_FALSE(form->SettingsFrame->CompassCheck->isChecked());
  // Calling the handlers directly must change nothing and add no message.
  form->OptimalBtnClick();
  form->ApplyChangesBtnClick();
  EXPECT_FALSE(form->SettingsFrame->CompassCheck->isChecked());
  EXPECT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(test::ReadFile(DefaultPath), DefaultText);
}

// Every control of the page shows its whole text, inside its group box below the
// title, without touching a neighbour; run under X11 (xvfb-run) as well as offscreen.
TEST_F(SettingsPageTest, ControlsFitTheirTextAndDoNotTouch) {
  auto form = Start();
  TSettingsFrame& page = *form->SettingsFrame;
  // The longest font name is added so the combo width check covers it.
  page.FontNameCombo->addItem(QStringLiteral("HUD_CornerHelpText__d"));  // the longest name
  const auto boxes = page.findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
  // Exactly seven group boxes sit directly on the page.
  ASSERT_EQ(boxes.size(), 7);
  for (QGroupBox* box : boxes) {
    // Only each box's direct children are compared with one another.
    const auto controls = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : controls) {
      const QString name = box->title() + QLatin1Char('/') + control->objectName() +
                           QLatin1Char(' ') + control->metaObject()->className();
      const QRect rect = control->geometry();
      const QRect inside = box->contentsRect();
      // Failure text with the control's place, size hint and the box's inner area.
      const std::string what =
          name.toStdString() + QStringLiteral(" at %1,%2 %3x%4 (hint %5x%6) in %7,%8 %9x%10")
                                   .arg(rect.x())
                                   .arg(rect.y())
                                   .arg(rect.width())
                                   .arg(rect.height())
                                   .arg(control->sizeHint().width())
                                   .arg(control->sizeHint().height())
                                   .arg(inside.x())
                                   .arg(inside.y())
                                   .arg(inside.width())
                                   .arg(inside.height())
                                   .toStdString();
      EXPECT_TRUE(inside.contains(rect)) << what;
      const auto* label = qobject_cast<QLabel*>(control);
      // A wrapped label must be as tall as its text needs at its actual width.
      if (label && label->wordWrap()) {
        EXPECT_GE(rect.height(), label->heightForWidth(rect.width())) << what;
      } else if (label || qobject_cast<QAbstractButton*>(control)) {
        EXPECT_GE(rect.width(), control->sizeHint().width()) << what;
        EXPECT_GE(rect.height(), control->sizeHint().height()) << what;
      }
      if (auto* combo = qobject_cast<QComboBox*>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // The style's edit field area must be wide enough for every item's text.
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {
          EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(combo->itemText(i)))
              << what;
        }
        EXPECT_GE(rect.height(), combo->sizeHint().height()) << what;
      }
      if (qobject_cast<QLineEdit*>(control)) {
        EXPECT_GE(rect.height(), control->sizeHint().height()) << what;
      }
      for (QWidget* other : controls) {
        if (other != control) {
          // Growing by one pixel makes edge contact count: a control at x 0 and 10 wide ends at 9,
          // grows to 10, and then meets a neighbour starting at x 10.
          EXPECT_FALSE(rect.adjusted(0, 0, 1, 1).intersects(other->geometry()))
              << what << " touches " << other->objectName().toStdString();
        }
      }
    }
  }
}

}  // namespace
}  // namespace karvel
