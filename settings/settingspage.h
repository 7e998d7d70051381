// The Settings page without a window: one value per control, named after the control,
// and the page's operations (load from the models, "Set Optimal", "Apply Changes").
// The window mirrors these values in its controls; karvel-cli and tests use them as is.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "settings/models.h"

namespace karvel {

struct TSliderRange {
  int Min;
  int Max;
};
inline constexpr TSliderRange kHUDSizeRange{61, 70};
inline constexpr TSliderRange kCacheRange{1, 7};
inline constexpr TSliderRange kSpeedRange{1, 15};
inline constexpr TSliderRange kBarkRange{3, 10};

// The items of AniCombo, and the anisotropy each one stands for.
inline constexpr const char* kAniItems[] = {"1", "2", "4", "8", "16"};
inline constexpr int kAniCount = 5;

inline constexpr const char* kApplyConfirmation =
    "This will update your Deus Ex: Invisible War settings. \n"
    "Backups of modified files will be made.\n\nContinue?";
inline constexpr const char* kSettingsSaved = "Settings have been saved successfully!";
inline constexpr const char* kNotAValidNumber = "Not a valid number!";

// The edits whose text must be a number; the page names the one to focus.
enum TSettingsEdit {
  seNone,
  seDLXEdit,
  seDLYEdit,
  seHzEdit,
  seMouseLagEdit,
  seGammaEdit,
  seTurretGammaEdit,
  seScaleEdit,
  seLeadEdit,
};

// Labels that follow their sliders.
std::string HUDSizeLabelText(int position);
std::string CacheSizeLabelText(int position);
std::string BarkLabelText(int position);
std::string SpeedLabelText(int position, const std::string& decimalSeparator);

class TSettingsPage {
 public:
  // The page works on the three model fields of its owner (the window or the command
  // line); Apply replaces the models in them. Messages go to messages.
  TSettingsPage(std::unique_ptr<TDXUISettings>& ui, std::unique_ptr<TDXDefaultSettings>& defaults,
                std::unique_ptr<TDXUserSettings>& user, IMessages& messages);

  // Control values, with the initial values of the page.
  bool RecticleCheck = false;
  int HUDSizeTrack = 61;
  bool CompassCheck = false;
  bool HealthCheck = false;
  bool AmmoCheck = false;
  bool BioEnergyCheck = false;
  bool FrameCheck = false;
  bool OverbrightCheck = false;
  bool IntroMovieCheck = false;
  int CacheTrack = 1;
  std::string GammaEdit = "1.0";
  std::string TurretGammaEdit = "1.0";
  bool DetailTextureCheck = false;
  bool TrilinearCheck = false;
  bool VolumetricCheck = false;
  bool ManualRefreshCheck = false;
  std::string HzEdit = "75";
  std::string MouseLagEdit = "75";
  int AniCombo = -1;  // selected item of kAniItems, -1 none
  bool DirectToggleCheck = false;
  int SpeedBar = 1;
  int BarkBar = 3;
  std::vector<std::string> FontNames;  // FontNameCombo's items: the engine model's fonts
  int FontNameCombo = -1;              // selected item, -1 none
  std::string ScaleEdit;
  std::string LeadEdit;
  bool DLDefaultRadio = true;
  bool DLBottomRadio = false;
  bool DLCustomRadio = false;
  std::string DLXEdit;
  std::string DLYEdit;

  // The user moved the speed slider (or "Set Optimal" did): only then is a speed that
  // could not be read from User.ini replaced.
  bool SpeedBarMoved = false;
  // The user's decimal separator, for the numbers the page shows.
  std::string DecimalSeparator = ".";
  // The edit whose text stopped the last Apply, seNone otherwise.
  TSettingsEdit InvalidEdit = seNone;

  // Puts the models into the page; does nothing when the HUD or engine model is absent.
  void ShowSettings();
  // The HUD and engine models are loaded and the page shows them: only then can the page
  // be written ("Apply Changes") or filled with the preset ("Set Optimal").
  bool CanApply() const;

  // Each returns a new model made of the current one and the page, or null when a typed
  // value is not a valid number (the message shown, InvalidEdit set) or the current model
  // is absent.
  std::unique_ptr<TDXUISettings> GatherUISettings();
  std::unique_ptr<TDXDefaultSettings> GatherDefaultSettings();
  std::unique_ptr<TDXUserSettings> GatherUserSettings();

  // Sets the factors of the font entry with exactly this name, if there is one.
  void SetFontFactors(const std::string& name, float scale, float leading);

  // Handlers, as the controls call them.
  void DatalinkGroupChange();  // after one of the three radios became selected
  void FontNameComboChange();
  bool ScaleEditExit();  // false: "Not a valid number!" shown, nothing changed
  bool LeadEditExit();
  void OptimalBtnClick();
  // Confirmation, the three new models, their writes; true when all three files were
  // written and the success message shown.
  bool ApplyChangesBtnClick();

  bool HzEditEnabled() const { return ManualRefreshCheck; }
  bool DLEditsEnabled() const { return DLCustomRadio; }

  // What karvel-cli prints: ControlName and value for every control in page order (check
  // boxes and radios "1"/"0", sliders their position, edits their text, drop-down lists
  // the selected item's text), then font name and "scale,leading" per font entry.
  std::vector<std::pair<std::string, std::string>> ControlValues() const;
  std::vector<std::pair<std::string, std::string>> FontValues() const;

 private:
  TDXFontInstance* SelectedFont();
  bool FontEditExit(const std::string& text, TSettingsEdit edit, bool scale);
  bool Invalid(TSettingsEdit edit, const char* message);
  bool GatherEngineNumbers(TDXDefaultSettings& engine);
  void SelectDatalinkMode(TDatalinkMode mode);
  void ShowFonts(const TDXDefaultSettings& defaults);

  std::unique_ptr<TDXUISettings>& FUISettings;
  std::unique_ptr<TDXDefaultSettings>& FDefaultSettings;
  std::unique_ptr<TDXUserSettings>& FUserSettings;
  IMessages& FMessages;
  bool FFilled = false;
};

}  // namespace karvel
