// "Restore Original Database...": puts the open database's one-time backup back over it
// and reloads the list from the restored file.
#include <QAction>
#include <QMenu>

#include "app/gui/busyscope.h"
#include "app/gui/mainform.h"
#include "app/gui/previewbox.h"
#include "platform/restore.h"

namespace karvel {

void TMainForm::ConnectRestore() {
  RestoreDatabaseItem = c->addAction(QStringLiteral("Restore Original Database..."), this,
                                     [this] { RestoreDatabaseClick(); });
  // Looked at each time the menu opens: an import may have made the backup meanwhile.
  connect(c, &QMenu::aboutToShow, this, [this] {
    RestoreDatabaseItem->setEnabled(!IsBusy() && !FCurrentDatabasePath.empty() &&
                                    !FindBackup(FCurrentDatabasePath).empty());
  });
}

void TMainForm::RestoreDatabaseClick() {
  if (IsBusy() || FCurrentDatabasePath.empty()) return;
  bool restored = false;
  {
    // Copying a large database takes a moment; the busy state ends before the reload,
    // which a busy window would refuse.
    TBusyScope busy(*this);
    restored = RestoreOriginals({FCurrentDatabasePath}, *FMessages) == roRestored;
  }
  if (!restored) return;
  // The preview shows a texture of the replaced file: it goes, and is staged again from
  // the restored file when an entry is selected.
  PreviewBitmap.reset();
  FShownDatabase.clear();
  FShownOffset = -1;
  ImagePreview->update();
  ResComboChange();
}

}  // namespace karvel
