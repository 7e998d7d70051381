// "Convert to DDS": chosen pictures become DXT1 DDS files beside themselves.
#include "app/gui/mainform.h"
#include "texture/convertdds.h"

namespace karvel {

void TMainForm::ConvertDDSBtnClick() {
  if (IsBusy()) return;  // a pump of a running operation must not start another
  TFileDialogOptions options;
  options.Title = "Convert to DDS";
  options.Filter = "Bitmap Files (*.bmp)";
  options.DefaultExt = "bmp";
  options.MultiSelect = true;
  for (const std::string& file : FileDialogs().OpenFiles(options)) {
    // Each file on its own: one that fails does not stop the others.
    ConvertBmpToDds(*D3DDevice, file, DdsNameFor(file));
  }
}

}  // namespace karvel
