// Selecting, previewing and the history, driven through the window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>

#include "app/gui/mainform.h"
#include "app/gui/previewbox.h"
#include "app/gui/qtservices.h"
#include "browser/resourcelist.h"
#include "common/tempdir.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

constexpr std::uint32_t kDXT1 = 0x31545844;
constexpr std::uint32_t kDXT5 = 0x35545844;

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

void Screenshot(QWidget& widget, const char* name) {
  const QString folder = QStringLiteral(KARVEL_BINARY_DIR "/screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(widget.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + ".png"));
}

samplegame::TSampleEntry Flat(const char* name, std::uint32_t code, std::uint32_t width,
                              std::uint32_t height, std::uint32_t argb) {
  samplegame::TPicture picture{width, height, std::vector<std::uint32_t>(width * height, argb)};
  return {name, samplegame::BuildTexturePayload(code, picture)};
}

class BrowseTest : public ::testing::Test {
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
  }

  std::unique_ptr<TMainForm> Start() {
    TMainFormServices services;
    services.Messages = &Messages;
    services.FileDialogs = &Dialogs;
    services.Environment = Env;
    services.ChooseGame = [] { return 1; };
    auto form = std::make_unique<TMainForm>(services);
    form->show();
    QApplication::processEvents();
    form->PageControl1->setCurrentWidget(form->Resources);
    // Our own databases beside the sample's.
    const std::string folder = form->FGame->GetPath(pkDatabaseFolder);
    std::string error;
    const std::vector<samplegame::TSampleEntry> gui = {
        Flat("R&D sign", kDXT1, 64, 32, 0xff3366cc),
        Flat("banner", kDXT5, 512, 128, 0x80ffffff),
        {"notes", samplegame::BuildOtherPayload(1, "mlb")},
        Flat("wall", kDXT5, 16, 16, 0x40204060),
    };
    EXPECT_TRUE(
        samplegame::WriteDatabase(folder + "Gui.ibd", samplegame::kDX2HeaderSize, gui, &error))
        << error;
    EXPECT_TRUE(samplegame::WriteDatabase(folder + "Other.ibd", samplegame::kDX2HeaderSize,
                                          {Flat("floor", kDXT1, 8, 8, 0xff000000)}, &error));
    EXPECT_TRUE(samplegame::WriteDatabase(folder + "general.ibd", samplegame::kDX2HeaderSize,
                                          {Flat("floor", kDXT1, 8, 8, 0xff000000)}, &error));
    form->FillResourceFileList();
    return form;
  }

  static void Open(TMainForm& form, const char* name) {
    const int index = form.ResCombo->findText(QString::fromUtf8(name));
    ASSERT_GE(index, 0) << name;
    form.ResCombo->setCurrentIndex(index);
    form.ResComboChange();
  }

  static int Row(TMainForm& form, const char* name) { return form.ResourceListDataFind(name); }

  // A left click on a row, as the list sees it: press (moves the selection), release.
  static void ClickRow(TMainForm& form, int row) {
    QWidget* viewport = form.ResourceList->viewport();
    const QPoint at =
        form.ResourceList->visualRect(form.ResourceList->model()->index(row, 0)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  }

  static void Key(TMainForm& form, int key, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(form.ResourceList, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(form.ResourceList, &release);
  }

  static std::vector<std::string> Labels(TMainForm& form) {
    std::vector<std::string> texts;
    for (const QLabel* label :
         {form.widthLbl, form.heightLbl, form.depthLbl, form.alphaLbl, form.mipLbl}) {
      texts.push_back(label->text().toStdString());
    }
    return texts;
  }

  static std::vector<std::string> Captions(TMainForm& form) {
    std::vector<std::string> captions;
    for (const QAction* item : form.HistoryPopup->actions()) {
      captions.push_back(item->text().toStdString());
    }
    return captions;
  }

  std::string IniText() { return test::ReadFile(Dir / ".config/karvel/karvel.ini"); }

  test::TTempDir Dir;
  TEnvironment Env;
  TRecorderMessages Messages;
  TScriptedFileDialogs Dialogs;
};

bool Near(QRgb pixel, QRgb expected, int tolerance) {
  return std::abs(qRed(pixel) - qRed(expected)) <= tolerance &&
         std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

TEST_F(BrowseTest, ClickingARowPreviewsItWithItsInformation) {
  auto form = Start();
  Open(*form, "Gui");
  const QImage before = form->ImagePreview->grab().toImage();

  ClickRow(*form, Row(*form, "R&D sign"));
  EXPECT_FALSE(form->IsBusy());
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(Labels(*form), (std::vector<std::string>{"64", "32", "24 bits", "8 bits", "6"}));
  // 64 x 32 sits unscaled in the middle of the black box.
  QImage box = form->ImagePreview->grab().toImage();
  ASSERT_EQ(box.size(), QSize(256, 256));
  EXPECT_EQ(box.pixel(95, 128), qRgb(0, 0, 0));
  EXPECT_EQ(box.pixel(96 + 64, 128), qRgb(0, 0, 0));
  EXPECT_TRUE(Near(box.pixel(96, 112), qRgb(0x33, 0x66, 0xcc), 8));
  EXPECT_TRUE(Near(box.pixel(159, 143), qRgb(0x33, 0x66, 0xcc), 8));
  EXPECT_EQ(box.pixel(128, 111), qRgb(0, 0, 0));
  EXPECT_NE(box, before);
  Screenshot(*form, "mainform-preview");

  // The alpha view: grey of the texels' own alpha; the mip count is the colour view's.
  form->AlphaBtn->click();
  EXPECT_EQ(Labels(*form), (std::vector<std::string>{"64", "32", "24 bits", "8 bits", "6"}));
  box = form->ImagePreview->grab().toImage();
  EXPECT_EQ(box.pixel(128, 128), qRgb(255, 255, 255));  // opaque
  // It stays on for the next selection: 512 x 128 stretched over the whole box.
  ClickRow(*form, Row(*form, "banner"));
  EXPECT_EQ(Labels(*form), (std::vector<std::string>{"512", "128", "24 bits", "8 bits", "8"}));
  box = form->ImagePreview->grab().toImage();
  for (const QPoint at : {QPoint(0, 0), QPoint(255, 255), QPoint(128, 20)}) {
    EXPECT_TRUE(Near(box.pixel(at), qRgb(0x80, 0x80, 0x80), 1)) << at.x() << "," << at.y();
  }
  form->AlphaBtn->click();
  box = form->ImagePreview->grab().toImage();
  EXPECT_TRUE(Near(box.pixel(0, 0), qRgb(255, 255, 255), 1));  // shown opaque

  // Entries that are no texture (listed under "Show All") leave the preview as it was.
  form->FilterCombo->setCurrentIndex(rfShowAll);
  ASSERT_GE(Row(*form, "notes"), 0);
  ClickRow(*form, Row(*form, "notes"));
  EXPECT_EQ(Labels(*form)[0], "512");
}

TEST_F(BrowseTest, ArrowKeysPreviewOnReleaseButNotOnAutoRepeat) {
  auto form = Start();
  Open(*form, "Gui");
  ClickRow(*form, 0);
  ASSERT_EQ(Labels(*form)[0], "64");
  Key(*form, Qt::Key_Down, /*autoRepeat=*/true);  // held: moves on, no preview
  EXPECT_EQ(form->SelectedRow(), 1);
  EXPECT_EQ(Labels(*form)[0], "64");
  Key(*form, Qt::Key_Down);
  EXPECT_EQ(Labels(*form)[0], "16");  // wall: the MLB entry is not listed
  Key(*form, Qt::Key_Home);           // moves without a preview
  EXPECT_EQ(form->SelectedRow(), 0);
  EXPECT_EQ(Labels(*form)[0], "16");
}

TEST_F(BrowseTest, HistoryFollowsItsDatabaseAndSurvivesARestart) {
  {
    auto form = Start();
    Open(*form, "Gui");
    form->OnIdleRefresh();
    EXPECT_FALSE(form->HistoryBtn->isEnabled());
    form->AddToHistory("R&D sign");
    form->AddToHistory("wall");
    form->AddToHistory("R&D sign");
    EXPECT_EQ(Captions(*form), (std::vector<std::string>{"R&&D sign", "wall"}));
    form->OnIdleRefresh();
    EXPECT_TRUE(form->HistoryBtn->isEnabled());

    Open(*form, "Other");  // Gui's history is saved, Other has none
    EXPECT_TRUE(Captions(*form).empty());
    form->AddToHistory("floor");
    Open(*form, "Gui");
    EXPECT_EQ(Captions(*form), (std::vector<std::string>{"R&&D sign", "wall"}));

    // A click on an item selects and previews its entry, "&" and all.
    form->HistoryPopup->actions().at(0)->trigger();
    EXPECT_EQ(form->SelectedRow(), Row(*form, "R&D sign"));
    EXPECT_EQ(Labels(*form)[0], "64");
  }  // shutdown saves Gui's history
  EXPECT_NE(IniText().find("[Gui]\r\n1=R&D sign\r\n2=wall\r\n"), std::string::npos) << IniText();
  EXPECT_NE(IniText().find("[Other]\r\n1=floor\r\n"), std::string::npos) << IniText();

  auto again = Start();
  Open(*again, "Gui");
  EXPECT_EQ(Captions(*again), (std::vector<std::string>{"R&&D sign", "wall"}));
}

TEST_F(BrowseTest, TheGeneralDatabaseKeepsNoStoredHistory) {
  auto form = Start();
  Open(*form, "general");
  form->AddToHistory("floor");
  Open(*form, "Other");
  Open(*form, "general");
  EXPECT_TRUE(Captions(*form).empty());
  EXPECT_EQ(IniText().find("floor"), std::string::npos) << IniText();
}

TEST_F(BrowseTest, AFailedHistorySaveShowsOneErrorAndTheSwitchGoesOn) {
  auto form = Start();
  Open(*form, "Gui");
  form->AddToHistory("wall");
  Open(*form, "Other");
  ASSERT_TRUE(Messages.Shown.empty());
  const std::string ini = Dir / ".config/karvel/karvel.ini";
  ASSERT_EQ(chmod(ini.c_str(), 0444), 0);
  form->AddToHistory("floor");
  Open(*form, "Gui");
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkError);
  EXPECT_NE(Messages.Shown[0].second.find("karvel.ini"), std::string::npos);
  EXPECT_EQ(form->FCurrentDatabase, "Gui");
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"wall"}));
}

TEST_F(BrowseTest, WhileBusyTheChooserGoesBackAndTheAlphaToggleStays) {
  auto form = Start();
  Open(*form, "Gui");
  ClickRow(*form, 0);
  const int open = form->ResCombo->currentIndex();
  form->SetBusy(true);
  form->ResCombo->setCurrentIndex(form->ResCombo->findText("Other"));
  form->ResComboChange();
  EXPECT_EQ(form->ResCombo->currentIndex(), open);
  EXPECT_EQ(form->FCurrentDatabase, "Gui");
  form->AlphaBtn->click();
  EXPECT_FALSE(form->AlphaBtn->isChecked());
  form->SetBusy(false);
  EXPECT_EQ(form->FCurrentDatabasePath, form->GetCurrentDatabasePath());
}

}  // namespace
}  // namespace karvel
