// "Import Batch": the form's handlers around the batch import core.
#include <QPushButton>

#include "app/gui/mainform.h"
#include "importexport/batchimport.h"
#include "importexport/gui/progressfrm.h"

namespace karvel {

namespace {

// The folder of a chosen file, without the trailing '/' (the root stays "/").
std::string FolderWithoutSlash(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace

void TMainForm::ConnectBatchImport() {
  OpenBatchDialog.Filter = "Karvel batch import files (*.xml)";
  OpenBatchDialog.DefaultExt = "xml";
  connect(ImportBatchBtn, &QPushButton::clicked, this, [this] { ImportBatchBtnClick(); });
}

void TMainForm::ImportBatchBtnClick() {
  // The run pumps messages: a second click must not start a run inside the first, nor
  // a click during another operation's pumps.
  if (FBatchRunning || IsBusy() || !FGame) return;
  OpenBatchDialog.Title = "Open batch import file...";
  OpenBatchDialog.InitialDir = FGame->GetPath(pkBatchFolder);
  const std::vector<std::string> chosen = FileDialogs().OpenFiles(OpenBatchDialog);
  if (chosen.empty()) return;
  if (ImportBatchFile(chosen.front())) {
    FGame->WriteToolSetting("BatchFolder", FolderWithoutSlash(chosen.front()));
  }
}

bool TMainForm::ImportBatchFile(const std::string& path) {
  // Busy off and the progress window gone on every way out, an escaping error included.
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
  TTextureImport import = D3DDevice ? WriteBackImport(*D3DDevice) : TTextureImport();
  TBatchImport batch(BatchGameOf(*FGame), std::move(import), Messages(),
                     [] { return std::make_unique<TProgressFormDisplay>(); });
  const TBatchResult result = batch.ImportBatchFile(path);
  FBatchBaseFolder = result.BaseFolder;
  FBatchImportCount = result.ImportCount;
  return result.Outcome != boStopped;
}

}  // namespace karvel
