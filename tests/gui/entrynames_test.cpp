// Entry names are windows-1252 bytes: the list draws them and the clipboard gets them
// decoded, while the entry keeps its bytes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QPainter>

#include "app/gui/mainform.h"
#include "app/gui/qtservices.h"
#include "common/tempdir.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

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
    TKarvelApplication::ApplyFont();
    return a;
  }();
  return *app;
}

// The list's row 0 drawn by the form, and the same row with the text drawn directly.
QImage DrawRow(TMainForm& form, const QString* text) {
  QImage image(250, 16, QImage::Format_RGB32);
  QPainter painter(&image);
  const QRect rect(0, 0, 250, 16);
  if (text == nullptr) {
    form.ResourceListDrawItem(painter, 0, rect, false);
  } else {
    const QPalette& palette = form.ResourceList->palette();
    painter.fillRect(rect, palette.base());
    painter.setPen(palette.text().color());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, *text);
  }
  return image.copy(0, 0, 140, 16);  // the name column only
}

TEST(EntryNames, ListAndClipboardShowWindows1252Names) {
  App();
  test::TTempDir dir;
  std::string error;
  ASSERT_TRUE(samplegame::WriteSampleGame(dir / "prefix", "modder", &error)) << error;
  const std::string name = "Caf\xE9_\x80";  // "Café_€" in windows-1252
  const auto picture = samplegame::MakePicture(samplegame::ptChecker, samplegame::asRamp, 8, 8, 1);
  ASSERT_TRUE(samplegame::WriteDatabase(
      dir / "prefix/" + std::string(samplegame::kThief3InstallDir) + "Content/T3/Maps/Names.ibt",
      samplegame::kThief3HeaderSize, {{name, samplegame::BuildTexturePayload(0x31545844, picture)}},
      &error))
      << error;
  TRecorderMessages messages;
  TScriptedFileDialogs dialogs;
  TMainFormServices services;
  services.Messages = &messages;
  services.FileDialogs = &dialogs;
  TEnvironment env;
  env.WinePrefix = dir / "prefix/";
  env.Home = dir.Path();
  env.User = "modder";
  env.XdgConfigHome = dir / ".config";
  env.XdgCacheHome = dir / ".cache";
  services.Environment = env;
  services.ChooseGame = [] { return 2; };
  TMainForm form(services);
  form.show();
  QApplication::processEvents();
  form.ResCombo->setCurrentIndex(form.ResCombo->findText(QStringLiteral("Names")));
  form.ResComboChange();
  ASSERT_EQ(form.ResourceList->model()->rowCount(), 1);
  EXPECT_EQ(form.ResourceListDataObject(0)->Name, name);  // the bytes as stored

  const QString shown = QStringLiteral("Caf\u00E9_\u20AC");
  EXPECT_TRUE(DrawRow(form, nullptr) == DrawRow(form, &shown)) << "the name is drawn otherwise";
  form.ResourceList->setCurrentIndex(form.ResourceList->model()->index(0, 0));
  QApplication::clipboard()->clear();
  form.c->actions().at(0)->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), shown);
}

}  // namespace
}  // namespace karvel
