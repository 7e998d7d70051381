// "Export All Textures...": every texture of the open database into a chosen folder,
// with the batch import's progress window and one summary.
#include <QAction>
#include <QMenu>

#include "app/gui/mainform.h"
#include "importexport/exportall.h"
#include "importexport/exportbmp.h"
#include "importexport/gui/progressfrm.h"

namespace karvel {

void TMainForm::ConnectExportAll() {
  ExportAllItem = new QAction(QStringLiteral("Export All Textures..."), c);
  connect(ExportAllItem, &QAction::triggered, this, [this] { ExportAllClick(); });
  // Right under "Copy Name to Clipboard", whatever was added to the menu after it.
  const QList<QAction*> items = c->actions();
  QAction* before = nullptr;
  for (qsizetype i = 0; i + 1 < items.size(); ++i) {
    if (items[i]->text() == QStringLiteral("Copy Name to Clipboard")) before = items[i + 1];
  }
  c->insertAction(before, ExportAllItem);
  connect(c, &QMenu::aboutToShow, this, [this] {
    ExportAllItem->setEnabled(!IsBusy() && !FBatchRunning && !FCurrentDatabasePath.empty());
  });
}

void TMainForm::ExportAllClick() {
  // The run pumps messages: no second run inside the first, nor one inside a batch.
  if (IsBusy() || FBatchRunning || !FGame || FCurrentDatabasePath.empty()) return;
  const std::string database = FCurrentDatabasePath;  // the dialog lets events in
  TFileDialogOptions options;
  options.Title = "Export All Textures To...";
  options.InitialDir = FGame->GetPath(pkExportFolder);
  const std::string folder = FileDialogs().ChooseFolder(options);
  if (folder.empty() || IsBusy() || FBatchRunning) return;
  FGame->WriteToolSetting("ExportFolder", SettingFolderOf(folder + "/"));
  const std::string shownDatabase = FShownDatabase;
  const std::int32_t shownOffset = FShownOffset;
  {
    struct TRunGuard {
      TMainForm& Form;
      ~TRunGuard() {
        Form.SetBusy(false);
        Form.FBatchRunning = false;
      }
    };
    FBatchRunning = true;
    TRunGuard guard{*this};
    SetBusy(true);
    ExportAllTextures({database, folder, false},
                      InfoHeaderFactoryForExtension(FGame->GetResourceExtension()), Messages(),
                      [] { return std::make_unique<TProgressFormDisplay>(); });
  }
  // The run staged every texture through the preview's staging files: the texture shown
  // is staged again, so that its export and alpha view read what the preview shows.
  FShownOffset = -1;
  if (shownOffset < 0 || shownDatabase != FCurrentDatabasePath) return;
  for (const auto& entry : FResources) {
    if (entry->DataOffset == shownOffset) {
      ShowResource(*entry);
      break;
    }
  }
}

}  // namespace karvel
