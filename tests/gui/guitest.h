// What the window tests share: the application object and saved screenshots.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QWidget>

#include "app/gui/qtservices.h"

namespace karvel::test {

inline QApplication& GuiApp() {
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

inline bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// build/screenshots/NAME.png, or NAME-x11.png under X11, for a person to look at.
inline void SaveScreenshot(QWidget& widget, const char* name) {
  const QString folder = QStringLiteral(KARVEL_BINARY_DIR "/screenshots");
  QDir().mkpath(folder);
  const QString file = folder + QLatin1Char('/') + QLatin1String(name) +
                       (OnX11() ? QStringLiteral("-x11") : QString()) + QStringLiteral(".png");
  EXPECT_TRUE(widget.grab().save(file)) << file.toStdString();
}

}  // namespace karvel::test
