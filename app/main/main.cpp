#include <QIcon>

#include "app/gui/mainform.h"
#include "app/gui/qtservices.h"

int main(int argc, char** argv) {
  karvel::TKarvelApplication app(argc, argv);
  // Ties the window to the installed desktop entry and its icon.
  app.setDesktopFileName(QStringLiteral("karvel"));
  app.setWindowIcon(QIcon::fromTheme(QStringLiteral("karvel")));
  try {
    karvel::TMainForm form;
    if (form.FTerminated) return 1;
    form.show();
    return app.exec();
  } catch (const std::exception& e) {
    karvel::TKarvelApplication::ShowStandardError(QString::fromUtf8(e.what()));
    return 1;
  }
}
