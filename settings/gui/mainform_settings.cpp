// The main window's Settings handlers: the page's frame does the work.
#include "app/gui/mainform.h"
#include "settings/gui/settingsframe.h"

namespace karvel {

void TMainForm::ShowSettings() { SettingsFrame->ShowSettings(); }

void TMainForm::OptimalBtnClick() {
  if (SettingsFrame->CanApply()) SettingsFrame->OptimalBtnClick();
}

void TMainForm::ApplyChangesBtnClick() {
  if (SettingsFrame->CanApply()) SettingsFrame->ApplyChangesBtnClick();
}

}  // namespace karvel
