/*
 * Implements the message and file-dialog interfaces with Qt's standard dialogs, each modal over
 * the parent it was given. It also provides the application object, which sets the program font
 * and catches exceptions that escape event delivery. Show returns whether to go on: true for every
 * kind except a confirmation that was not answered Yes. A cancelled file dialog gives an empty
 * string or an empty list.
 */
#include "app/gui/qtservices.h"

#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>
#include <QRegularExpression>
#include <exception>

namespace karvel {

bool TQtMessages::Show(TMsgKind kind, const std::string& text) {
  const QString message = QString::fromStdString(text);
  // mkPlain, and any kind not listed here, falls through to a box with no icon and the application
  // title.
  switch (kind) {
    case mkError:
      QMessageBox::critical(FParent, QStringLiteral("Error"), message);
      return true;
    case mkWarning:
      QMessageBox::warning(FParent, QStringLiteral("Warning"), message);
      return true;
    case mkInformation:
      QMessageBox::information(FParent, QStringLiteral("Information"), message);
      return true;
    case mkConfirmation:
      // Only Yes returns true; Cancel or closing the box returns false.
      return QMessageBox::question(FParent, QStringLiteral("Confirm"), message,
                                   QMessageBox::Yes | QMessageBox::Cancel) == QMessageBox::Yes;
    case mkPlain:
      break;
  }
  QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(kApplicationTitle), message,
                  QMessageBox::Ok, FParent);
  box.exec();
  return true;
}

std::vector<std::string> TQtFileDialogs::OpenFiles(const TFileDialogOptions& options) {
  const QString title = QString::fromStdString(options.Title);
  const QString dir = QString::fromStdString(options.InitialDir);
  const QString filter = QString::fromStdString(options.Filter);
  std::vector<std::string> chosen;
  // A cancel gives an empty list in both branches: no names in multi-select, and no push when the
  // single name is empty.
  if (options.MultiSelect) {
    for (const QString& file : QFileDialog::getOpenFileNames(FParent, title, dir, filter)) {
      chosen.push_back(file.toStdString());
    }
  } else {
    const QString file = QFileDialog::getOpenFileName(FParent, title, dir, filter);
    if (!file.isEmpty()) chosen.push_back(file.toStdString());
  }
  return chosen;
}

std::string TQtFileDialogs::SaveFile(const TFileDialogOptions& options) {
  // Stored folders have no trailing '/': the name is joined as a path, not appended.
  QFileDialog dialog(FParent, QString::fromStdString(options.Title),
                     QDir(QString::fromStdString(options.InitialDir))
                         .filePath(QString::fromStdString(options.FileName)),
                     QString::fromStdString(options.Filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Exports are written again after each edit: an existing pair is replaced unasked.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDefaultSuffix(QString::fromStdString(options.DefaultExt));  // "wall" -> wall.bmp
  // The suffix follows the chosen file type: "wall" under "PNG picture (*.png)" -> wall.png.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& type) {
    // The first "*.ext" in the selected filter text becomes the suffix. A filter such as "All
    // files (*)" has no match, so the previous suffix stays.
    const QRegularExpressionMatch ext =
        QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(type);
    if (ext.hasMatch()) dialog.setDefaultSuffix(ext.captured(1));
  });
  // A cancel, or an accept with no selection, returns the empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
  return dialog.selectedFiles().front().toStdString();
}

std::string TQtFileDialogs::ChooseFolder(const TFileDialogOptions& options) {
  // A cancel yields an empty QString, which becomes the empty string.
  return QFileDialog::getExistingDirectory(FParent, QString::fromStdString(options.Title),
                                           QString::fromStdString(options.InitialDir))
      .toStdString();
}

TKarvelApplication::TKarvelApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QString::fromUtf8(kApplicationTitle));
  // No display name: Qt would append it to every window's caption.
  ApplyFont();
}

void TKarvelApplication::ApplyFont() {
  // The layout was drawn for a small sans font, 11 pixels high.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setFamily(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  QApplication::setFont(font);
}

// After an exception is shown, the event is reported as not handled by returning false.
bool TKarvelApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowStandardError(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowStandardError(QStringLiteral("Unknown error"));
  }
  return false;
}

void TKarvelApplication::ShowStandardError(const QString& message) {
  QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle), message);
}

}  // namespace karvel
