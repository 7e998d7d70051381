// The window's side of the platform interfaces: Qt message boxes and file dialogs, and
// the application object that turns an escaped error into one standard error box.
#pragma once

#include <QApplication>

#include "platform/filedialogs.h"
#include "platform/messages.h"

class QWidget;

namespace karvel {

inline constexpr const char* kApplicationTitle = "Karvel 1.42";

class TQtMessages final : public IMessages {
 public:
  explicit TQtMessages(QWidget* parent = nullptr) : FParent(parent) {}
  void SetParent(QWidget* parent) { FParent = parent; }
  bool Show(TMsgKind kind, const std::string& text) override;

 private:
  QWidget* FParent;
};

class TQtFileDialogs final : public IFileDialogs {
 public:
  explicit TQtFileDialogs(QWidget* parent = nullptr) : FParent(parent) {}
  void SetParent(QWidget* parent) { FParent = parent; }
  std::vector<std::string> OpenFiles(const TFileDialogOptions& options) override;
  std::string SaveFile(const TFileDialogOptions& options) override;
  std::string ChooseFolder(const TFileDialogOptions& options) override;

 private:
  QWidget* FParent;
};

// Qt must never see an exception leave an event handler: it is shown in the standard
// error box and the program keeps running.
class TKarvelApplication final : public QApplication {
 public:
  TKarvelApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  static void ShowStandardError(const QString& message);
  static void ApplyFont();
};

}  // namespace karvel
