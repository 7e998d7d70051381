// No caption, label or button text may be cut or touch its neighbour, whatever the
// platform's font (offscreen here; the same binary runs under X11 through xvfb-run).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "app/gui/mainform.h"
#include "app/gui/selgameform.h"
#include "common/tempdir.h"
#include "gui/guitest.h"
#include "importexport/gui/exportdlg.h"
#include "importexport/gui/progressfrm.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

struct TTextBox {
  QString Text;
  QRect Ink;  // where the text (or the button around it) is drawn, in the parent
};

// The text a widget shows and the room it needs; false for widgets without text.
bool TextOf(const QWidget& widget, TTextBox& box, QString& cut) {
  const QRect rect = widget.geometry();
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return false;
    const int need = label->fontMetrics().horizontalAdvance(label->text());
    const QRect room = label->contentsRect();
    if (need > room.width()) cut = QStringLiteral("needs %1, has %2").arg(need).arg(room.width());
    // Descenders ("g", "y") are cut when the label is lower than the font's line.
    const int tall = label->fontMetrics().height();
    if (!label->wordWrap() && tall > room.height())
      cut = QStringLiteral("needs %1 high, has %2").arg(tall).arg(room.height());
    int x = rect.x() + room.x();
    if (label->alignment() & Qt::AlignHCenter) x += (room.width() - need) / 2;
    if (label->alignment() & Qt::AlignRight) x += room.width() - need;
    box = {label->text(), QRect(x, rect.y(), need, rect.height())};
    return true;
  }
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    if (button->text().isEmpty()) return false;
    int need = button->fontMetrics().horizontalAdvance(button->text()) + 8;  // 4 px a side
    if (qobject_cast<const QRadioButton*>(button) || qobject_cast<const QCheckBox*>(button)) {
      need = button->sizeHint().width();
    }
    if (need > rect.width()) cut = QStringLiteral("needs %1, has %2").arg(need).arg(rect.width());
    box = {button->text(), rect};
    return true;
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
    const int need = group->fontMetrics().horizontalAdvance(group->title()) + 16;
    if (need > rect.width()) cut = QStringLiteral("needs %1, has %2").arg(need).arg(rect.width());
    return false;  // its children lie inside it
  }
  return false;
}

// Every text under root: not cut, and at least 2 pixels from each text beside it.
std::vector<std::string> TextFaults(QWidget& root) {
  std::vector<std::string> faults;
  std::vector<QWidget*> parents{&root};
  for (QWidget* child : root.findChildren<QWidget*>()) parents.push_back(child);
  for (QWidget* parent : parents) {
    std::vector<TTextBox> boxes;
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow()) continue;
      TTextBox box;
      QString cut;
      const bool hasText = TextOf(*child, box, cut);
      if (!cut.isEmpty())
        faults.push_back("cut: \"" + box.Text.toStdString() + "\" " +
                         child->metaObject()->className() + " " + cut.toStdString());
      if (!hasText) continue;
      if (box.Ink.right() >= parent->width()) {
        faults.push_back("past its parent's edge: \"" + box.Text.toStdString() + "\"");
      }
      for (const TTextBox& other : boxes) {
        if (box.Ink.adjusted(-2, 0, 2, 0).intersects(other.Ink)) {
          faults.push_back("touching: \"" + box.Text.toStdString() + "\" and \"" +
                           other.Text.toStdString() + "\"");
        }
      }
      boxes.push_back(box);
    }
  }
  return faults;
}

TEST(Layout, NoTextIsCutOrTouchesItsNeighbour) {
  test::GuiApp();
  test::TTempDir dir;
  std::string error;
  ASSERT_TRUE(samplegame::WriteSampleGame(dir / "prefix", "modder", &error)) << error;
  TEnvironment env;
  env.WinePrefix = dir / "prefix/";
  env.Home = dir.Path();
  env.User = "modder";
  env.XdgConfigHome = dir / ".config";
  env.XdgCacheHome = dir / ".cache";
  TRecorderMessages messages;
  TScriptedFileDialogs dialogs;
  TMainFormServices services;
  services.Messages = &messages;
  services.FileDialogs = &dialogs;
  services.Environment = env;
  services.ChooseGame = [] { return 1; };
  TMainForm form(services);
  form.show();
  form.PageControl1->setCurrentWidget(form.Resources);
  // The preview's longest values, so that they are measured as they will be shown.
  form.mipLbl->setText(QStringLiteral("unknown"));
  form.depthLbl->setText(QStringLiteral("unknown"));
  EXPECT_EQ(TextFaults(*form.Resources), std::vector<std::string>{});
  EXPECT_EQ(TextFaults(*form.ButtonPanel), std::vector<std::string>{});
  EXPECT_GE(form.width(), 727);

  // The import dialog's extra panel, with a long database and entry name.
  TDXResource entry("Textures.Signs.Neon_Cafe_Window_Large", 0);
  TExportDialog import(&form);
  import.SetResourceList({{ entry.Name, &entry }});
  import.SetTargetName("MainMenu_GFXALL");
  import.SetSubstitute(&entry);
  import.show();
  EXPECT_EQ(TextFaults(*import.ExtraPanel), std::vector<std::string>{});
  EXPECT_GE(import.SubstCombo->width(),
            import.SubstCombo->fontMetrics().horizontalAdvance(QString::fromStdString(entry.Name)));

  // The batch progress window with long names in both lines.
  TProgressForm progress;
  progress.SetFileCount(2);
  progress.SetFileText("Seattle_Upper_Market.ibd");
  progress.SetItemCount(3);
  progress.SetItemText("Textures.Signs.Neon_Cafe_Window_Large");
  progress.show();
  EXPECT_EQ(TextFaults(progress), std::vector<std::string>{});
  test::SaveScreenshot(progress, "progress");

  TSelGameFrm choice;
  choice.show();
  EXPECT_EQ(TextFaults(choice), std::vector<std::string>{});
  EXPECT_GE(choice.width(), 255);
}

}  // namespace
}  // namespace karvel
