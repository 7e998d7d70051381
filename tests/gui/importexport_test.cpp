// "Export BMP" and "Import BMP" driven through the window, the import dialog answered by
// the test.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>

#include "gui/browsefixture.h"
#include "settings/inifile.h"
#include "texture/testpictures.h"

namespace karvel {
namespace {

class ImportExportTest : public test::TBrowseFixture {
 protected:
  std::string Setting(const char* key) {
    return TIniFile(Dir / ".config/karvel/karvel.ini").ReadString("General", key, "<none>");
  }
  // Width and bits per pixel of a BMP file.
  static std::pair<int, int> BmpShape(const std::string& file) {
    // The BMP file and info headers take 54 bytes; the width is little-endian at offset 18, of
    // which two bytes are read, and the bits per pixel at 28, so (64, 32) below means 64 wide at
    // 32 bits per pixel, not a height of 32.
    const std::string bytes = test::ReadFile(file);
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return {0, 0};
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    return {at(18) | at(19) << 8, at(28)};
  }
  void Select(TMainForm& form, int row) {
    // As Home or End move it: the selection changes, nothing is previewed.
    form.ResourceList->setCurrentIndex(form.ResourceList->model()->index(row, 0));
  }
};

TEST_F(ImportExportTest, ExportWritesBothPicturesOfTheSelectedEntry) {
  auto form = Start();
  Open(*form, "Gui");
  ClickRow(*form, Row(*form, "R&D sign"));
  std::filesystem::create_directories(Dir / "out");
  Dialogs.SaveAnswers = {Dir / "out/sign.bmp"};
  // Button2Click is the export: the colour picture goes to the answered path and the alpha picture
  // beside it with _alpha added.
  form->Button2Click();
  ASSERT_EQ(Dialogs.Asked.size(), 1u);
  EXPECT_EQ(Dialogs.Asked[0].Title, "Save File To...");
  EXPECT_EQ(Dialogs.Asked[0].Filter, "Bitmap Files (*.bmp);;PNG picture (*.png)");
  EXPECT_EQ(Dialogs.Asked[0].DefaultExt, "bmp");
  EXPECT_EQ(Dialogs.Asked[0].FileName, "R&D sign.bmp");
  EXPECT_EQ(Dialogs.Asked[0].InitialDir, Dir.Path());  // no export yet: the home folder
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(BmpShape(Dir / "out/sign.bmp"), std::make_pair(64, 32));
  EXPECT_EQ(BmpShape(Dir / "out/sign_alpha.bmp"), std::make_pair(64, 32));
  // The folder of the chosen file is remembered, and the export puts the entry into the history.
  EXPECT_EQ(Setting("ExportFolder"), Dir / "out");
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"R&&D sign"}));

  // A selected entry that the preview does not show is staged and shown first.
  Select(*form, Row(*form, "banner"));
  ASSERT_EQ(Labels(*form)[0], "64");
  Dialogs.SaveAnswers = {Dir / "out/banner.old.bmp"};
  form->Button2Click();
  EXPECT_EQ(Dialogs.Asked[1].InitialDir, Dir / "out");
  EXPECT_EQ(Labels(*form)[0], "512");
  // For banner.old.bmp the alpha file is banner_alpha.old.bmp: _alpha goes in before the first
  // dot, not before the last extension.
  EXPECT_EQ(BmpShape(Dir / "out/banner.old.bmp"), std::make_pair(512, 32));
  EXPECT_EQ(BmpShape(Dir / "out/banner_alpha.old.bmp"), std::make_pair(512, 32));

  // Cancelled: nothing written, not even the folder.
  form->Button2Click();
  EXPECT_EQ(Setting("ExportFolder"), Dir / "out");

  // Nothing written: one error naming the files, and no history entry.
  Select(*form, Row(*form, "wall"));
  Dialogs.SaveAnswers = {Dir / "missing/wall.bmp"};
  form->Button2Click();
  ASSERT_EQ(Messages.Shown.size(), 1u);
  EXPECT_EQ(Messages.Shown[0].first, mkError);
  EXPECT_NE(Messages.Shown[0].second.find(Dir / "missing/wall.bmp"), std::string::npos);
  EXPECT_NE(Messages.Shown[0].second.find(Dir / "missing/wall_alpha.bmp"), std::string::npos);
  // Only the successful exports are in the history: R&D sign, then banner.
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"R&&D sign", "banner"}));
}

TEST_F(ImportExportTest, TheImportDialogOffersTheListedEntriesAndImportsIntoTheChosenOne) {
  auto form = Start();
  Open(*form, "Gui");
  Dir.MakeFolder("art");
  test::WriteBytes(Dir / "art/banner.bmp", test::MakeBmp24(512, 128, test::Gradient));
  const int secondWall = 3;  // rows: R&D sign, banner, wall, wall
  ASSERT_EQ(form->ResourceListDataObject(secondWall)->Name, "wall");
  Select(*form, secondWall);
  // Plays the user's part at the import dialog; returning true accepts it.
  ImportDialog = [&](TExportDialog& dialog) -> bool {
    EXPECT_EQ(dialog.windowTitle(), "Import image file into resource database");
    EXPECT_EQ(dialog.FileTransLbl->text(), "Import in");
    EXPECT_TRUE(dialog.FileTransLbl->font().bold());
    EXPECT_EQ(dialog.TargetLbl->text(), "Gui");
    EXPECT_EQ(dialog.SubstLbl->text(), "Substitute resource");
    std::vector<std::string> entries;
    for (int i = 0; i < dialog.SubstCombo->count(); ++i) {
      entries.push_back(dialog.SubstCombo->itemText(i).toStdString());
    }
    // The chooser's order is not the list's: banner comes first, and both walls appear.
    EXPECT_EQ(entries, (std::vector<std::string>{"banner", "R&D sign", "wall", "wall"}));
    // The selected row itself, not the first entry of its name.
    EXPECT_EQ(dialog.SubstCombo->currentIndex(), 3);
    // The second wall is chosen as an object, so the duplicate name does not pick row 2's entry
    // instead.
    EXPECT_EQ(dialog.SubstituteResource(), form->ResourceListDataObject(secondWall));
    // The button box is found among the file dialog's child widgets; the guard keeps a missing box
    // from being dereferenced.
    const auto* buttons = dialog.FileDialog->findChild<QDialogButtonBox*>();
    EXPECT_TRUE(buttons && buttons->button(QDialogButtonBox::Open));
    if (buttons && buttons->button(QDialogButtonBox::Open)) {
      EXPECT_EQ(buttons->button(QDialogButtonBox::Open)->text(), "Import");
    }
    EXPECT_EQ(dialog.FileDialog->nameFilters().front(), "Bitmap Files (*.bmp)");
    // No import folder is stored yet, so the file dialog opens in the home folder; Dir.Path() ends
    // in a slash, absolutePath does not.
    EXPECT_EQ(dialog.FileDialog->directory().absolutePath().toStdString() + "/", Dir.Path());
    // The user picks another entry and a picture.
    dialog.show();
    dialog.SubstCombo->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for choices made by the user,
    // so the test emits it as a user's pick would.
    emit dialog.SubstCombo->activated(0);
    dialog.FileDialog->setDirectory(QString::fromStdString(Dir / "art"));
    dialog.FileDialog->selectFile(QString::fromStdString(Dir / "art/banner.bmp"));
    // The file list fills in the background; the preview follows the selected file.
    for (int i = 0; i < 300 && dialog.PreviewInfo->text().isEmpty(); ++i) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(dialog.PreviewInfo->text(), "512 x 128");
    EXPECT_FALSE(dialog.PreviewPane->pixmap().isNull());
    test::SaveScreenshot(dialog, "import-dialog");
    return true;
  };
  form->ImportBtnClick();
  ASSERT_EQ(Messages.Shown.size(), 1u) << Messages.Shown.back().second;
  EXPECT_EQ(Messages.Shown[0],
            std::make_pair(mkInformation, std::string("Successfully imported file!")));
  // The history gets the entry chosen in the dialog, banner, and ImportFolder gets the picture's
  // folder.
  EXPECT_EQ(Captions(*form), (std::vector<std::string>{"banner"}));
  EXPECT_EQ(Setting("ImportFolder"), Dir / "art");
  EXPECT_FALSE(form->IsBusy());
}

TEST_F(ImportExportTest, AnImportWithoutAChosenEntryWritesNothing) {
  auto form = Start();
  Open(*form, "Gui");
  Dir.MakeFolder("art");
  test::WriteBytes(Dir / "art/wall.bmp", test::MakeBmp24(16, 16, test::Gradient));
  const std::string database = form->FCurrentDatabasePath;
  const std::string before = test::ReadFile(database);
  int shown = 0;
  // With no row selected the dialog preselects no entry; accepting it anyway imports nothing and
  // shows no message.
  ImportDialog = [&](TExportDialog& dialog) {
    ++shown;
    EXPECT_EQ(dialog.SubstCombo->currentIndex(), -1);  // no row selected: no entry chosen
    EXPECT_EQ(dialog.GetSubstitute(), "");
    dialog.FileDialog->selectFile(QString::fromStdString(Dir / "art/wall.bmp"));
    return true;
  };
  form->ImportBtnClick();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(Messages.Shown.empty());
  EXPECT_EQ(Setting("ImportFolder"), "<none>");
  EXPECT_EQ(test::ReadFile(database), before);

  // A picture of another size than the entry: the failure message, no history.
  ImportDialog = [&](TExportDialog& dialog) {
    // banner is 512 x 128 and wall.bmp 16 x 16, so the import fails with an error naming both
    // files.
    dialog.SubstCombo->setCurrentIndex(0);  // banner, 512 x 128
    emit dialog.SubstCombo->activated(0);
    dialog.FileDialog->selectFile(QString::fromStdString(Dir / "art/wall.bmp"));
    return true;
  };
  form->ImportBtnClick();
  ASSERT_FALSE(Messages.Shown.empty());
  EXPECT_EQ(Messages.Shown.back(),
            std::make_pair(mkError, "Import of file " + (Dir / "art/wall.bmp") + " into " +
                                        database + " failed"));
  EXPECT_TRUE(Captions(*form).empty());
  EXPECT_EQ(test::ReadFile(database), before);
}

TEST_F(ImportExportTest, EveryActionReturnsAtOnceWhileBusy) {
  auto form = Start();
  Open(*form, "Gui");
  ClickRow(*form, 0);
  int dialogs = 0;
  // Counts each time the import dialog would be shown and answers cancel; the comma operator
  // yields false after the increment.
  ImportDialog = [&](TExportDialog&) { return ++dialogs, false; };
  form->SetBusy(true);
  form->Button2Click();
  form->ImportBtnClick();
  form->ConvertDDSBtnClick();
  form->ImportBatchBtnClick();
  // None of the four actions reached a file dialog or the import dialog while busy.
  EXPECT_TRUE(Dialogs.Asked.empty());
  EXPECT_EQ(dialogs, 0);
  form->SetBusy(false);
  // Once no longer busy the same click shows the dialog, so the busy state alone kept it shut.
  form->ImportBtnClick();
  EXPECT_EQ(dialogs, 1);
}

}  // namespace
}  // namespace karvel
