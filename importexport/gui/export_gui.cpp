// "Export BMP" and "Import BMP": the form's handlers.
#include <QPushButton>

#include "app/gui/mainform.h"

namespace karvel {

void TMainForm::ConnectImportExport() {
  connect(ExportBtn, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(); });
}

void TMainForm::Button2Click() {}
void TMainForm::ImportBtnClick() {}

}  // namespace karvel
