// The window on a sample game with databases of our own, for the browse and the
// import and export tests.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>

#include "app/gui/mainform.h"
#include "common/tempdir.h"
#include "gui/guitest.h"
#include "importexport/gui/exportdlg.h"
#include "tools/samplegame/samplegame.h"

namespace karvel::test {

// Texture format codes handed to BuildTexturePayload through Flat.
constexpr std::uint32_t kDXT1 = 0x31545844;
constexpr std::uint32_t kDXT5 = 0x35545844;

// A sample entry whose picture is width x height texels, all of the one colour argb; an alpha byte
// of 0x80, as in banner, makes the alpha view grey.
inline samplegame::TSampleEntry Flat(const char* name, std::uint32_t code, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t argb) {
  samplegame::TPicture picture{width, height, std::vector<std::uint32_t>(width * height, argb)};
  return {name, samplegame::BuildTexturePayload(code, picture)};
}

class TBrowseFixture : public ::testing::Test {
 protected:
  // Points every path the window reads (wine prefix, home, XDG config and cache) into the test's
  // temporary folder, so each test starts with no settings or history and the settings file lands
  // at Dir/.config/karvel/karvel.ini.
  void SetUp() override {
    GuiApp();
    std::string error;
    ASSERT_TRUE(samplegame::WriteSampleGame(Dir / "prefix", "modder", &error)) << error;
    Env.WinePrefix = Dir / "prefix/";
    Env.Home = Dir.Path();
    Env.User = "modder";
    Env.XdgConfigHome = Dir / ".config";
    Env.XdgCacheHome = Dir / ".cache";
  }

  // Builds a shown window with recorded messages and scripted file dialogs, then writes the test
  // databases and refills the chooser, since they are written after the window has listed the
  // game's files.
  std::unique_ptr<TMainForm> Start() {
    TMainFormServices services;
    services.Messages = &Messages;
    services.FileDialogs = &Dialogs;
    services.Environment = Env;
    services.ChooseGame = [] { return 1; };
    // The import dialog counts as cancelled unless a test has set ImportDialog; the lambda holds
    // this, so the fixture must outlive the window.
    services.RunImportDialog = [this](TExportDialog& dialog) {
      return ImportDialog ? ImportDialog(dialog) : false;
    };
    auto form = std::make_unique<TMainForm>(services);
    form->show();
    QApplication::processEvents();
    form->PageControl1->setCurrentWidget(form->Resources);
    // Our own databases beside the sample's.
    const std::string folder = form->FGame->GetPath(pkDatabaseFolder);
    std::string error;
    // Gui holds a non-texture entry and two entries named wall of different formats and sizes, for
    // the filter and duplicate-name cases.
    const std::vector<samplegame::TSampleEntry> gui = {
        Flat("R&D sign", kDXT1, 64, 32, 0xff3366cc),
        Flat("banner", kDXT5, 512, 128, 0x80ffffff),
        {"notes", samplegame::BuildOtherPayload(1, "mlb")},
        Flat("wall", kDXT5, 16, 16, 0x40204060),
        Flat("wall", kDXT1, 8, 8, 0xff808080),  // a second entry of the same name
    };
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return and so only compile in
    // functions returning void.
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
    // A failure here returns from Open only; the calling test goes on after it.
    ASSERT_GE(index, 0) << name;
    form.ResCombo->setCurrentIndex(index);
    // Runs the change handler directly, so the switch has happened when Open returns.
    form.ResComboChange();
  }

  static int Row(TMainForm& form, const char* name) { return form.ResourceListDataFind(name); }

  // A left click on a row, as the list sees it: press (moves the selection), release.
  static void ClickRow(TMainForm& form, int row) {
    QWidget* viewport = form.ResourceList->viewport();
    const QPoint at =
        form.ResourceList->visualRect(form.ResourceList->model()->index(row, 0)).center();
    // Mouse events go to the viewport, where a list view takes them; the press reports the left
    // button as held, the release none.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QApplication::sendEvent(viewport, &event);
    }
  }

  // Press and release carry the same auto-repeat flag, as the events of a held key do.
  static void Key(TMainForm& form, int key, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(form.ResourceList, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(form.ResourceList, &release);
  }

  // Order: width, height, depth, alpha, mip count.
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

  std::string IniText() { return ReadFile(Dir / ".config/karvel/karvel.ini"); }

  TTempDir Dir;
  TEnvironment Env;
  TRecorderMessages Messages;
  TScriptedFileDialogs Dialogs;
  std::function<bool(TExportDialog&)> ImportDialog;  // answers the import dialog
};

// Compares red, green and blue only, ignoring alpha; each channel may differ by up to tolerance,
// inclusive.
inline bool Near(QRgb pixel, QRgb expected, int tolerance) {
  return std::abs(qRed(pixel) - qRed(expected)) <= tolerance &&
         std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

}  // namespace karvel::test
