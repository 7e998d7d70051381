// The Settings page's controls and their handlers. The frame covers the page and holds
// its seven group boxes; every value lives in the core page (TSettingsPage), which the
// controls mirror, so the window and karvel-cli run the same operations.
#pragma once

#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/settingspage.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace karvel {

class TSettingsFrame final : public QWidget {
  Q_OBJECT
 public:
  TSettingsFrame(std::unique_ptr<TDXUISettings>& ui, std::unique_ptr<TDXDefaultSettings>& defaults,
                 std::unique_ptr<TDXUserSettings>& user, IMessages& messages,
                 QWidget* parent = nullptr);

  // Fills the group boxes (children of the frame, found by their titles) with the
  // page's controls and wires the handlers.
  void BuildControls();

  TSettingsPage& Page() { return FPage; }
  // The models into the page, then into the controls.
  void ShowSettings();
  bool CanApply() const { return FPage.CanApply(); }
  void OptimalBtnClick();
  void ApplyChangesBtnClick();
  // The values of the controls into the page, and back.
  void TakeValues();
  void PutValues();

  // Controls, by their names on the page.
  QCheckBox* RecticleCheck = nullptr;
  QSlider* HUDSizeTrack = nullptr;
  QLabel* HUDSizeLbl = nullptr;
  QCheckBox* CompassCheck = nullptr;
  QCheckBox* HealthCheck = nullptr;
  QCheckBox* AmmoCheck = nullptr;
  QCheckBox* BioEnergyCheck = nullptr;
  QCheckBox* FrameCheck = nullptr;
  QCheckBox* OverbrightCheck = nullptr;
  QCheckBox* IntroMovieCheck = nullptr;
  QSlider* CacheTrack = nullptr;
  QLabel* CacheSizeLbl = nullptr;
  QLineEdit* GammaEdit = nullptr;
  QLineEdit* TurretGammaEdit = nullptr;
  QCheckBox* DetailTextureCheck = nullptr;
  QCheckBox* TrilinearCheck = nullptr;
  QCheckBox* VolumetricCheck = nullptr;
  QCheckBox* ManualRefreshCheck = nullptr;
  QLineEdit* HzEdit = nullptr;
  QLineEdit* MouseLagEdit = nullptr;
  QComboBox* AniCombo = nullptr;
  QCheckBox* DirectToggleCheck = nullptr;
  QSlider* SpeedBar = nullptr;
  QLabel* SpeedLbl = nullptr;
  QSlider* BarkBar = nullptr;
  QLabel* BarkLbl = nullptr;
  QComboBox* FontNameCombo = nullptr;
  QLineEdit* ScaleEdit = nullptr;
  QLineEdit* LeadEdit = nullptr;
  QRadioButton* DLDefaultRadio = nullptr;
  QRadioButton* DLBottomRadio = nullptr;
  QRadioButton* DLCustomRadio = nullptr;
  QLineEdit* DLXEdit = nullptr;
  QLineEdit* DLYEdit = nullptr;

  // Handlers.
  void HUDSizeTrackChange();
  void CacheTrackChange();
  void BarkBarChange();
  void SpeedBarChange();
  void ManualRefreshCheckClick();
  void DatalinkGroupChange();
  void FontNameComboChange();
  void ScaleEditExit();
  void LeadEditExit();

 private:
  QGroupBox* Box(const char* title) const;
  void BuildTargetting();
  void BuildInterface();
  void BuildVisuals();
  void BuildEngine();
  void BuildGameplay();
  void BuildFont();
  void BuildDatalink();
  void Connect();
  void SetEditEnabled(QLineEdit* edit, bool enabled, bool windowColour);
  QLineEdit* EditFor(TSettingsEdit edit) const;

  TSettingsPage FPage;
  std::vector<std::pair<QAbstractButton*, bool TSettingsPage::*>> FChecks;
  std::vector<std::pair<QSlider*, int TSettingsPage::*>> FSliders;
  std::vector<std::pair<QLineEdit*, std::string TSettingsPage::*>> FEdits;
  bool FInFontExit = false;  // a message box shown on leaving an edit takes the focus again
};

}  // namespace karvel
