// "Export BMP" and "Import BMP": the form's handlers.
#include <QComboBox>
#include <QPushButton>
#include <algorithm>

#include "app/gui/busyscope.h"
#include "app/gui/mainform.h"
#include "browser/gui/displayname.h"
#include "importexport/exportbmp.h"
#include "importexport/gui/exportdlg.h"
#include "platform/casefold.h"
#include "texture/bitmap.h"
#include "texture/writeback.h"

namespace karvel {

void TMainForm::ConnectImportExport() {
  connect(ExportBtn, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(); });
}

namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

void TMainForm::Button2Click() {
  if (IsBusy() || !D3DDevice) return;
  const std::string folder = FGame->GetPath(pkExportFolder);
  const TDXResource* selected = GetSelectedResource();
  if (!selected) return;
  const TDXResource entry = *selected;  // the busy state below lets events in
  {
    // The export writes the selected entry: staged and shown first when the preview
    // holds another texture (after Home or End, a failed preview, a database switch).
    TBusyScope busy(*this);
    if (!ShowResource(entry)) return;
  }
  if (!PreviewBitmap) return;
  TFileDialogOptions options;
  options.Title = "Save File To...";
  // A PNG holds colour and alpha in one picture; BMP stays first, as the import expects.
  options.Filter = "Bitmap Files (*.bmp);;PNG picture (*.png)";
  options.DefaultExt = "bmp";
  options.InitialDir = folder;
  options.FileName = DisplayName(entry.Name).toStdString() + ".bmp";
  const std::string chosen = FileDialogs().SaveFile(options);
  if (chosen.empty()) return;
  FGame->WriteToolSetting("ExportFolder", SettingFolderOf(chosen));
  TBusyScope busy(*this);
  const TExportResult result = ExportPictures(*D3DDevice, PreviewFile, chosen);
  if (!result.Errors.empty()) FMessages->Error(JoinLines(result.Errors));
  if (result.WroteAnything()) AddToHistory(entry.Name);
}

void TMainForm::ImportBtnClick() {
  if (IsBusy() || !D3DDevice) return;
  const std::string importFolder = FGame->GetPath(pkImportFolder);
  std::vector<TExportDialog::TResourceEntry> list;
  for (int row = 0; row < GetVisibleResourceCount(); ++row) {
    if (TDXResource* entry = ResourceListDataObject(row)) list.emplace_back(entry->Name, entry);
  }
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return FoldCase(a.first) < FoldCase(b.first);
  });
  TExportDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("Import image file into resource database"));
  dialog.SetResourceList(std::move(list));
  dialog.SetTargetName(FCurrentDatabase);
  dialog.SetSubstitute(GetSelectedResource());
  dialog.SetInitialFolder(importFolder);
  const bool confirmed = FServices.RunImportDialog ? FServices.RunImportDialog(dialog)
                                                   : dialog.exec() == QDialog::Accepted;
  if (!confirmed || !dialog.SubstituteResource()) return;
  const TDXResource target = *dialog.SubstituteResource();  // copied before any pump
  const std::string picture = dialog.FileName();
  const std::string database = FCurrentDatabasePath;
  TBusyScope busy(*this);
  FGame->WriteToolSetting("ImportFolder", SettingFolderOf(picture));
  if (!WriteTextureBack(*D3DDevice, database, picture, AlphaFileName(picture), target)) {
    FMessages->Error("Import of file " + picture + " into " + database + " failed");
    return;
  }
  FMessages->Information("Successfully imported file!");
  AddToHistory(target.Name);
  if (FShownDatabase == database && FShownOffset == target.DataOffset) {
    FShownOffset = -1;  // the preview shows the texture as it is now
    ShowResource(target);
  }
}

}  // namespace karvel
