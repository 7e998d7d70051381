/*
 * Tests the main form with injected services: a message recorder, scripted file dialogs, a game
 * chooser that counts its calls, and an environment whose prefix, home and config folders all lie
 * in a temporary folder holding a generated sample game. SetUp writes that game, and Start builds
 * the form from the services, shows it, runs pending events and one idle refresh, so button states
 * are settled before any check. The tests cover choosing Deus Ex 2 or Thief 3, neither game
 * installed, the repaint timer after a column drag, converting pictures to DDS, and the game
 * choice dialog. Screenshot saves views into the build folder's screenshots directory.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "app/gui/mainform.h"
#include "app/gui/qtservices.h"
#include "app/gui/selgameform.h"
#include "browser/resourcelist.h"
#include "common/tempdir.h"
#include "platform/tick.h"
#include "texture/testpictures.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

// Returns the one QApplication of the process, making it on the first call; argc and argv are
// static because QApplication keeps using them for its whole lifetime.
QApplication& App() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // One application object per process, whichever test file makes it first.
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
      return existing;
    }
    auto* a = new QApplication(argc, argv);
    // The font is applied only when this function made the application, not when it reuses one.
    TKarvelApplication::ApplyFont();
    return a;
  }();
  return *app;
}

// Saves a picture of the widget, e.g. "mainform-settings.png", or "mainform-settings-x11.png" on
// xcb, and returns its path; a failed save is a test failure, not an abort.
std::string Screenshot(QWidget& widget, const char* name) {
  const QString folder = QStringLiteral(KARVEL_BINARY_DIR "/screenshots");
  QDir().mkpath(folder);
  // Under X11 the same views are saved beside the offscreen ones, with "-x11" added.
  const QString platform =
      QGuiApplication::platformName() == QLatin1String("xcb") ? QStringLiteral("-x11") : QString();
  const QString file =
      folder + QLatin1Char('/') + QLatin1String(name) + platform + QStringLiteral(".png");
  EXPECT_TRUE(widget.grab().save(file));
  return file.toStdString();
}

class MainFormTest : public ::testing::Test {
 protected:
  // Every environment field points into Dir, so the form finds only the sample game written here
  // for the user "modder".
  void SetUp() override {
    App();
    std::string error;
    ASSERT_TRUE(samplegame::WriteSampleGame(Dir / "prefix", "modder", &error)) << error;
    Env.WinePrefix = Dir / "prefix/";
    Env.Home = Dir.Path();
    Env.User = "modder";
    Env.XdgConfigHome = Dir / ".config";
    Env.XdgCacheHome = Dir / ".cache";
  }
  // The answer is what the chooser returns when asked: 1 gives a Deus Ex 2 game, 2 a Thief 3 game;
  // Asked counts how often the form called it.
  std::unique_ptr<TMainForm> Start(int answer) {
    TMainFormServices services;
    services.Messages = &Messages;
    services.FileDialogs = &Dialogs;
    services.Environment = Env;
    services.ChooseGame = [this, answer] {
      ++Asked;
      return answer;
    };
    auto form = std::make_unique<TMainForm>(services);
    form->show();
    QApplication::processEvents();
    form->OnIdleRefresh();
    return form;
  }

  test::TTempDir Dir;
  TEnvironment Env;
  TRecorderMessages Messages;
  TScriptedFileDialogs Dialogs;
  // Number of times the chooser was called during Start.
  int Asked = 0;
};

TEST_F(MainFormTest, DeusEx2ListsTexturesOfTheChosenDatabase) {
  auto form = Start(1);
  EXPECT_EQ(Asked, 1);  // both games installed: the user is asked
  EXPECT_TRUE(Messages.Shown.empty());
  ASSERT_NE(dynamic_cast<TDX2Game*>(form->FGame.get()), nullptr);
  EXPECT_EQ(form->PageControl1->currentWidget(), form->Settings);
  EXPECT_TRUE(form->ApplyChangesBtn->isEnabled());
  EXPECT_FALSE(form->FilterCombo->isEnabled());
  EXPECT_EQ(form->FilterCombo->currentText(), "Textures");
  // The resource list's first two columns start at 150 and 100 pixels.
  EXPECT_EQ(form->ResourceHeader->sectionSize(0), 150);
  EXPECT_EQ(form->ResourceHeader->sectionSize(1), 100);
  Screenshot(*form, "mainform-settings");

  // The chooser holds the sample's Deus Ex 2 databases; pick the first one.
  std::vector<samplegame::TSampleDatabase> expected;
  // Only databases with the Deus Ex 2 header size belong in the chooser, kept in their listed
  // order.
  for (auto& db : samplegame::SampleDatabases()) {
    if (db.HeaderSize == samplegame::kDX2HeaderSize) expected.push_back(std::move(db));
  }
  ASSERT_EQ(form->ResCombo->count(), static_cast<int>(expected.size()));
  // Nothing is chosen until the user picks a database.
  EXPECT_EQ(form->ResCombo->currentIndex(), -1);
  // Chooser items are file stems, so "Common.ibd" appears as "Common".
  const int pick = form->ResCombo->findText(QString::fromStdString(
      std::filesystem::path(expected[0].RelativePath).stem().string()));
  ASSERT_GE(pick, 0);
  form->ResCombo->setCurrentIndex(pick);
  // The handler is called directly after setting the index, so the load runs here and the form
  // must be idle again when it returns.
  form->ResComboChange();
  EXPECT_FALSE(form->IsBusy());
  EXPECT_FALSE(form->WorkingLbl->isVisible());

  // Rows: the texture entries in file order, with their type texts.
  std::vector<std::pair<std::string, std::string>> rows;
  for (const auto& entry : expected[0].Entries) {
    TDXResource resource(entry.Name, 0);
    std::uint32_t code = 0;
    // The type code is the little-endian 32-bit value in payload bytes 1 to 4, e.g. bytes 01 02 00
    // 00 give 0x00000201.
    for (int i = 0; i < 4; ++i) code |= std::uint32_t{entry.Payload[1 + i]} << (8 * i);
    Classify(resource, code);
    if (IsTextureKind(resource.Kind)) rows.emplace_back(entry.Name, ResourceTypeText(resource));
  }
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(form->ResourceList->model()->rowCount(), static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const TDXResource* entry = form->ResourceListDataObject(i);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name, rows[i].first);
    EXPECT_EQ(ResourceTypeText(*entry), rows[i].second);
  }
  // An index one past the last row yields null, not an entry.
  EXPECT_EQ(form->ResourceListDataObject(static_cast<int>(rows.size())), nullptr);

  // Selecting a row enables the texture buttons; clearing the list disables them.
  form->PageControl1->setCurrentWidget(form->Resources);
  // Select the first row on the Resources page; the idle refresh then recomputes which buttons are
  // enabled.
  form->ResourceList->setCurrentIndex(form->ResourceList->model()->index(0, 0));
  form->OnIdleRefresh();
  EXPECT_TRUE(form->ImportBtn->isEnabled());
  EXPECT_TRUE(form->AlphaBtn->isEnabled());
  EXPECT_FALSE(form->ApplyChangesBtn->isEnabled());
  Screenshot(*form, "mainform-resources");
  // Clearing the list also forgets the current database, so the export button goes off.
  form->ClearResources();
  form->OnIdleRefresh();
  EXPECT_FALSE(form->ExportBtn->isEnabled());
  EXPECT_EQ(form->FCurrentDatabase, "");
}

TEST_F(MainFormTest, Thief3ShowsOnlyTheResourcesPage) {
  auto form = Start(2);
  // With answer 2 the settings tab is hidden and the Resources page is shown first.
  ASSERT_NE(dynamic_cast<TThief3Game*>(form->FGame.get()), nullptr);
  EXPECT_FALSE(form->PageControl1->isTabVisible(0));
  EXPECT_EQ(form->PageControl1->currentWidget(), form->Resources);
  EXPECT_FALSE(form->ApplyChangesBtn->isEnabled());
  EXPECT_FALSE(form->OptimalBtn->isEnabled());
  EXPECT_GT(form->ResCombo->count(), 0);
}

TEST_F(MainFormTest, NeitherGameFoundAsksAndReportsEachMissingGame) {
  // Empty prefix and home folders, so neither game is found, yet the chooser is still asked once.
  Env.WinePrefix = Dir / "empty-prefix/";
  std::filesystem::create_directories(*Env.WinePrefix);
  Env.Home = Dir / "empty-home/";
  auto form = Start(1);
  EXPECT_EQ(Asked, 1);
  // Thief 3, Deus Ex 2, the chosen game again, then its settings that cannot be loaded.
  ASSERT_EQ(Messages.Shown.size(), 4u);
  EXPECT_NE(Messages.Shown[0].second.find("Thief 3"), std::string::npos);
  EXPECT_NE(Messages.Shown[1].second.find("Deus Ex 2"), std::string::npos);
  EXPECT_NE(Messages.Shown[2].second.find("Deus Ex 2"), std::string::npos);
  EXPECT_EQ(Messages.Shown[3],
            std::make_pair(mkWarning, std::string("Could not switch off read-only attribute on: "
                                                  "System/DX2UI.ini")));
  EXPECT_FALSE(form->ApplyChangesBtn->isEnabled());
  EXPECT_EQ(form->ResCombo->count(), 0);
}

TEST_F(MainFormTest, ListRepaintsOnceBetween100And200MsAfterAColumnDrag) {
  auto form = Start(2);
  // One tick reading serves all cases, so each case's age is measured from the same moment.
  const std::uint32_t now = GetTickCount32();
  struct TCase {
    std::uint32_t LastTrack;
    std::uint32_t After;  // FLastTrackTick after one timer tick
  };
  // The repaint fires only when the drag ended 100 to 200 ms ago: 20 ms is too early and kept, 150
  // ms repaints and resets to 0, 5000 ms is past the window and left as it is.
  const TCase cases[] = {
      {0, 0},                // nothing pending
      {now - 20, now - 20},  // still dragging: wait
      {now - 150, 0},        // in the window: repaint once and forget the drag
      {now - 5000, now - 5000},
  };
  for (const TCase& c : cases) {
    form->FLastTrackTick = c.LastTrack;
    form->DragTimerTimer();
    // On failure the age in milliseconds is printed.
    EXPECT_EQ(form->FLastTrackTick, c.After) << now - c.LastTrack;
  }
  // A section drag stamps the current tick, starting a new wait.
  form->ResourceHeaderSectionTrack();
  EXPECT_NE(form->FLastTrackTick, 0u);
}

TEST_F(MainFormTest, ConvertToDdsWritesEachChosenPictureBesideItself) {
  auto form = Start(1);
  const auto bmp = test::MakeBmp24(16, 8, test::Gradient);
  test::WriteBytes(Dir / "wall.old.bmp", bmp);
  test::WriteFile(Dir / "broken.bmp", "BM not really");
  test::WriteBytes(Dir / "floor.bmp", bmp);
  // One multi-select answer with three files; only the last extension is replaced, so
  // "wall.old.bmp" becomes "wall.old.dds".
  Dialogs.OpenAnswers.push_back({Dir / "wall.old.bmp", Dir / "broken.bmp", Dir / "floor.bmp"});
  form->ConvertDDSBtn->click();
  ASSERT_EQ(Dialogs.Asked.size(), 1u);
  EXPECT_TRUE(Dialogs.Asked[0].MultiSelect);
  EXPECT_TRUE(std::filesystem::exists(Dir / "wall.old.dds"));
  // The unreadable picture writes nothing but does not stop the files after it.
  EXPECT_FALSE(std::filesystem::exists(Dir / "broken.dds"));
  EXPECT_TRUE(std::filesystem::exists(Dir / "floor.dds"));
  ASSERT_EQ(Messages.Shown.size(), 1u);  // the broken picture's load message
  EXPECT_EQ(Messages.Shown[0].second.rfind("Load image on texture failed, code: ", 0), 0u);
}

TEST(GameChoiceDialog, PreselectsDeusEx2AndAnswersByRadioButton) {
  App();
  TSelGameFrm dialog;
  dialog.show();
  QApplication::processEvents();
  // Deus Ex 2 is preselected, giving answer 1; checking T3Combo turns the answer into 2.
  EXPECT_EQ(dialog.Answer(), 1);
  Screenshot(dialog, "select-game");
  dialog.T3Combo->setChecked(true);
  EXPECT_EQ(dialog.Answer(), 2);
}

}  // namespace
}  // namespace karvel
