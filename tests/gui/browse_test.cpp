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
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolButton>

#include "app/gui/mainform.h"
#include "app/gui/previewbox.h"
#include "app/gui/qtservices.h"
#include "browser/resourcelist.h"
#include "gui/browsefixture.h"

namespace karvel {
namespace {

using test::Near;

// Uses the fixture unchanged, so each test gets its own temporary folder, sample game and settings
// file, and Start() builds a fresh window on them.
class BrowseTest : public test::TBrowseFixture {};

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
  // The 64 x 32 picture starts at ((256 - 64) / 2, (256 - 32) / 2) = (96, 112) and ends at (159,
  // 143), so column 95, column 160 and row 111 lie just outside it and the two corner pixels just
  // inside.
  ASSERT_EQ(box.size(), QSize(256, 256));
  EXPECT_EQ(box.pixel(95, 128), qRgb(0, 0, 0));
  EXPECT_EQ(box.pixel(96 + 64, 128), qRgb(0, 0, 0));
  // The entry was built from the flat colour 0xff3366cc; a tolerance of 8 per channel allows for
  // the stored texture not giving that colour back exactly.
  EXPECT_TRUE(Near(box.pixel(96, 112), qRgb(0x33, 0x66, 0xcc), 8));
  EXPECT_TRUE(Near(box.pixel(159, 143), qRgb(0x33, 0x66, 0xcc), 8));
  EXPECT_EQ(box.pixel(128, 111), qRgb(0, 0, 0));
  EXPECT_NE(box, before);
  test::SaveScreenshot(*form, "mainform-preview");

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
    // Banner's alpha byte is 0x80, so every sampled point, corners included, is grey 0x80 within
    // 1.
    EXPECT_TRUE(Near(box.pixel(at), qRgb(0x80, 0x80, 0x80), 1)) << at.x() << "," << at.y();
  }
  form->AlphaBtn->click();
  box = form->ImagePreview->grab().toImage();
  EXPECT_TRUE(Near(box.pixel(0, 0), qRgb(255, 255, 255), 1));  // shown opaque

  // Entries that are no texture (listed under "Show All") leave the preview as it was.
  form->FilterCombo->setCurrentIndex(rfShowAll);
  ASSERT_GE(Row(*form, "notes"), 0);
  ClickRow(*form, Row(*form, "notes"));
  // The notes entry was built by BuildOtherPayload, not as a texture; the width label still holds
  // the banner's 512.
  EXPECT_EQ(Labels(*form)[0], "512");
}

// A Qt message handler is a plain function pointer and cannot capture, so the handler reaches the
// test's vector through this global, which is null outside that test.
std::vector<std::string>* TraceLines = nullptr;

// Keeps only messages of the karvel.texture category; every other message is swallowed while this
// handler is installed, not passed on to the previous one.
void CatchTexture(QtMsgType, const QMessageLogContext& context, const QString& text) {
  if (TraceLines && context.category == QLatin1String("karvel.texture")) {
    TraceLines->push_back(text.toStdString());
  }
}

TEST_F(BrowseTest, PayloadTraceGoesToTheTextureLoggingCategory) {
  auto form = Start();
  Open(*form, "Gui");
  std::vector<std::string> lines;
  TraceLines = &lines;
  // The handler this replaces is put back before the assertions, so a failed check cannot leave
  // this one installed for later tests.
  const QtMessageHandler previous = qInstallMessageHandler(CatchTexture);
  ClickRow(*form, 0);  // off by default: nothing arrives
  EXPECT_TRUE(lines.empty());
  QLoggingCategory::setFilterRules(QStringLiteral("karvel.texture.debug=true"));
  ClickRow(*form, 0);
  QLoggingCategory::setFilterRules(QString());
  qInstallMessageHandler(previous);
  TraceLines = nullptr;
  ASSERT_FALSE(lines.empty());
  // rfind from position 0 can match only at the start, so this checks that the first traced line
  // begins with the prefix.
  EXPECT_EQ(lines.front().rfind("Mip map levels: ", 0), 0u) << testing::PrintToString(lines);
}

TEST_F(BrowseTest, ArrowKeysPreviewOnReleaseButNotOnAutoRepeat) {
  auto form = Start();
  Open(*form, "Gui");
  ClickRow(*form, 0);
  ASSERT_EQ(Labels(*form)[0], "64");
  // A press and a release both marked auto-repeat move the selection from row 0 to row 1 (banner)
  // but leave the labels on R&D sign.
  Key(*form, Qt::Key_Down, /*autoRepeat=*/true);  // held: moves on, no preview
  EXPECT_EQ(form->SelectedRow(), 1);
  EXPECT_EQ(Labels(*form)[0], "64");
  // The same key without auto-repeat moves to row 2, the first wall, and previews it: 16 wide.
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
    // Adding a name already present keeps one copy in its first place, so three adds give two
    // items.
    form->AddToHistory("R&D sign");
    form->AddToHistory("wall");
    form->AddToHistory("R&D sign");
    // Captions are the raw action texts, where Qt writes a literal & as && so it is not taken as a
    // mnemonic.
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
  // Each database has its own section, numbered from 1 in history order, with CRLF line ends.
  EXPECT_NE(IniText().find("[Gui]\r\n1=R&D sign\r\n2=wall\r\n"), std::string::npos) << IniText();
  EXPECT_NE(IniText().find("[Other]\r\n1=floor\r\n"), std::string::npos) << IniText();

  auto again = Start();
  Open(*again, "Gui");
  EXPECT_EQ(Captions(*again), (std::vector<std::string>{"R&&D sign", "wall"}));
}

// The general database's history lives only while it is open: leaving it drops the items, and the
// settings file never gets them.
TEST_F(BrowseTest, TheGeneralDatabaseKeepsNoStoredHistory) {
  auto form = Start();
  Open(*form, "general");
  form->AddToHistory("floor");
  form->AddToHistory("caf\xe9");  // names are windows-1252 bytes
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"floor", "caf\u00e9"}));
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
  // Gui's history is already saved, so the settings file exists; made read-only, it makes the save
  // of Other's history on the next switch fail.
  ASSERT_EQ(chmod(ini.c_str(), 0444), 0);
  form->AddToHistory("floor");
  // One error naming the settings file is shown, yet the switch completes: Gui is current and its
  // history is loaded.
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
  // While busy, ResComboChange puts the chooser back on the open database instead of switching.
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
