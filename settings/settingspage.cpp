/*
 * Holds one value per control of the settings page and moves values between those controls and the
 * three models. ShowSettings copies the loaded HUD, engine and user models into the control values
 * and marks the page filled; Set Optimal and Apply act only after that. Apply first pushes typed
 * font factors into the current engine model. It then builds a copy of each model with the control
 * values laid over it, stopping with InvalidEdit set at the first text that is not a number.
 * Finally it hands the copies to WriteSettingsChanges, which replaces the owner's models through
 * the page's reference fields.
 */
#include "settings/settingspage.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "settings/iniconv.h"

namespace karvel {
namespace {

// Slider positions from a model are clamped to the slider's range, as the control does.
// Float values are truncated toward zero; NaN gives the low end.
int Clamp(TSliderRange range, double value) {
  // The negated test sends NaN to Min, since every comparison with NaN is false. With kBarkRange
  // {3, 10}, 4.7 gives 4, 12 gives 10 and 2 gives 3.
  if (!(value >= range.Min)) return range.Min;
  if (value >= range.Max) return range.Max;
  return static_cast<int>(std::trunc(value));
}

// Positions 1 to 7 stand for 1 to 64 MB; a size between two powers of two takes the
// position of the lower one.
int CachePosition(std::int32_t megabytes) {
  // The position rises past each power of two that still fits, capped at Max. For 16 megabytes, 2,
  // 4, 8 and 16 all fit, so the position goes from 1 to 5; 20 also gives 5, 0 or 1 stay at 1, and
  // 128 stops at 7.
  int position = 1;
  while (position < kCacheRange.Max && (std::int64_t{1} << position) <= megabytes) ++position;
  return position;
}

// The search starts at item 1, so item 0 ("1") is both its own match and the fallback: anisotropy
// 8 gives index 3, while 3 or 0 gives index 0.
int AniIndex(std::int32_t anisotropy) {
  for (int i = 1; i < kAniCount; ++i) {
    if (std::to_string(anisotropy) == kAniItems[i]) return i;
  }
  return 0;
}

// The "1"/"0" form that ControlValues prints for check boxes and radios.
const char* Flag(bool on) { return on ? "1" : "0"; }

// The fonts "Set Optimal" shrinks, in the order it sets them.
constexpr const char* kOptimalFonts[] = {
    "SmallFont10__d",  "MediumFont16__d",  "HudFont12__d",     "HudFont14__d",
    "HudFont16__d",    "HUD_HelpText__d",  "HUD_SmallText__d", "HUD_CornerHelpText__d",
    "HUD_DataLink__d", "HUD_Inventory__d", "HUD_Convo__d",
};

}  // namespace

std::string HUDSizeLabelText(int position) { return std::to_string(position); }

// This is the inverse of CachePosition: position 5 shows 1 << 4 = 16. The clamp keeps the shift
// between 0 and 30, so position 0 or below shows 1.
std::string CacheSizeLabelText(int position) {
  return std::to_string(std::int64_t{1} << std::clamp(position - 1, 0, 30));
}

std::string BarkLabelText(int position) { return std::to_string(position) + " s."; }

// Position 8 shows 0.8 with the given separator, the same position / 10 that GatherUserSettings
// stores.
std::string SpeedLabelText(int position, const std::string& decimalSeparator) {
  return FormatFloatSafe("0.0", static_cast<float>(position / 10.0), decimalSeparator);
}

TSettingsPage::TSettingsPage(std::unique_ptr<TDXUISettings>& ui,
                             std::unique_ptr<TDXDefaultSettings>& defaults,
                             std::unique_ptr<TDXUserSettings>& user, IMessages& messages)
    : FUISettings(ui), FDefaultSettings(defaults), FUserSettings(user), FMessages(messages) {}

// FFilled is set only at the end of ShowSettings, so a page whose models were never shown can be
// neither applied nor preset, even when both models exist.
bool TSettingsPage::CanApply() const { return FFilled && FUISettings && FDefaultSettings; }

// Each of the three modes leaves exactly one radio true, which GatherUISettings relies on when it
// reads them back.
void TSettingsPage::SelectDatalinkMode(TDatalinkMode mode) {
  DLDefaultRadio = mode == dlmDefault;
  DLBottomRadio = mode == dlmBottom;
  DLCustomRadio = mode == dlmCustom;
}

void TSettingsPage::ShowSettings() {
  if (!FUISettings || !FDefaultSettings) return;
  const TDXUISettings& ui = *FUISettings;
  const TDXDefaultSettings& engine = *FDefaultSettings;
  CompassCheck = ui.Compass;
  HealthCheck = ui.HealthBar;
  AmmoCheck = ui.Ammo;
  BioEnergyCheck = ui.BioEnergyBar;
  FrameCheck = ui.InnerFrame;
  RecticleCheck = ui.Reticle;
  // The coordinate edits are cleared first so that the default and bottom modes show them empty
  // rather than holding numbers from an earlier load.
  DLXEdit.clear();
  DLYEdit.clear();
  SelectDatalinkMode(ui.DatalinkMode);
  if (ui.DatalinkMode == dlmCustom) {
    DLXEdit = std::to_string(ui.DatalinkX);
    DLYEdit = std::to_string(ui.DatalinkY);
  }
  DetailTextureCheck = engine.DetailTextures;
  TrilinearCheck = engine.Trilinear;
  VolumetricCheck = engine.VolumetricLighting;
  ManualRefreshCheck = engine.ManualRefreshRate;
  HzEdit = std::to_string(engine.RefreshRate);
  MouseLagEdit = std::to_string(engine.MouseLagThreshold);
  BarkBar = Clamp(kBarkRange, engine.BarkDelay);
  IntroMovieCheck = engine.IntroMoviesShown;
  DirectToggleCheck = engine.DirectMenuToggle;
  // CacheSize is a megabyte count that CachePosition turns into a slider position: for example, 32
  // gives 6.
  CacheTrack = CachePosition(engine.CacheSize);
  HUDSizeTrack = Clamp(kHUDSizeRange, engine.HUDFieldOfView);
  AniCombo = AniIndex(engine.Anisotropy);
  GammaEdit = FormatFloatSafe("0.0", engine.Gamma, DecimalSeparator);
  TurretGammaEdit = FormatFloatSafe("0.0", engine.TurretGamma, DecimalSeparator);
  OverbrightCheck = engine.Overbright;
  // Multiplied in single precision, so a stored 0.7 shows as 7, not 6.
  if (FUserSettings) SpeedBar = Clamp(kSpeedRange, FUserSettings->MoveSpeed * 10.0f);
  // Fonts come last; ShowFonts also refreshes ScaleEdit and LeadEdit for the first font.
  ShowFonts(engine);
  FFilled = true;
}

void TSettingsPage::ShowFonts(const TDXDefaultSettings& engine) {
  FontNames.clear();
  // FontNames mirrors the engine model's entries by position, so FontNameCombo indexes both of
  // them.
  for (int i = 0; i < engine.FontCount(); ++i) FontNames.push_back(engine.FontAt(i).Name);
  FontNameCombo = FontNames.empty() ? -1 : 0;
  // With no fonts the combo is -1, and the call leaves ScaleEdit and LeadEdit with whatever text
  // they had.
  FontNameComboChange();
}

TDXFontInstance* TSettingsPage::SelectedFont() {
  // The index is checked against the current engine model on each call. The pointer refers into
  // the model held by the owner's field, so it is good only until that model is replaced.
  if (!FDefaultSettings || FontNameCombo < 0 || FontNameCombo >= FDefaultSettings->FontCount()) {
    return nullptr;
  }
  return &FDefaultSettings->FontAt(FontNameCombo);
}

void TSettingsPage::FontNameComboChange() {
  if (const TDXFontInstance* font = SelectedFont()) {
    ScaleEdit = FormatFloatSafe("0.00", font->Scale, DecimalSeparator);
    LeadEdit = FormatFloatSafe("0.00", font->Leading, DecimalSeparator);
  }
}

// Returns false so that callers can report and fail in one statement; InvalidEdit tells the window
// which edit to focus.
bool TSettingsPage::Invalid(TSettingsEdit edit, const char* message) {
  FMessages.Error(message);
  InvalidEdit = edit;
  return false;
}

// An empty factor is refused like any other text that is not a number: a font scaled to
// 0 would vanish from the game's screens.
bool TSettingsPage::FontEditExit(const std::string& text, TSettingsEdit edit, bool scale) {
  const std::optional<float> value = ParseFloatAnySep(text);
  if (!value) return Invalid(edit, kNotAValidNumber);
  // With no font selected, the number is accepted but stored nowhere. The factor goes into the
  // current engine model itself, not into a copy.
  if (TDXFontInstance* font = SelectedFont()) (scale ? font->Scale : font->Leading) = *value;
  return true;
}

bool TSettingsPage::ScaleEditExit() { return FontEditExit(ScaleEdit, seScaleEdit, true); }

bool TSettingsPage::LeadEditExit() { return FontEditExit(LeadEdit, seLeadEdit, false); }

// Only the first entry with the name is changed; a name that is not present is ignored.
void TSettingsPage::SetFontFactors(const std::string& name, float scale, float leading) {
  if (!FDefaultSettings) return;
  for (int i = 0; i < FDefaultSettings->FontCount(); ++i) {
    TDXFontInstance& font = FDefaultSettings->FontAt(i);
    if (font.Name == name) {
      font.Scale = scale;
      font.Leading = leading;
      return;
    }
  }
}

void TSettingsPage::DatalinkGroupChange() {
  // Selecting the custom radio resets the edits to 198 and 90, the same pair uisettings.cpp uses
  // for the default place, so coordinates typed earlier are replaced.
  if (DLCustomRadio) {
    DLXEdit = "198";
    DLYEdit = "90";
  }
}

void TSettingsPage::OptimalBtnClick() {
  if (!CanApply()) return;
  RecticleCheck = true;
  HUDSizeTrack = 68;
  CompassCheck = HealthCheck = AmmoCheck = BioEnergyCheck = FrameCheck = true;
  // The bottom radio is chosen, so DatalinkGroupChange leaves DLXEdit and DLYEdit as they are.
  SelectDatalinkMode(dlmBottom);
  DatalinkGroupChange();
  OverbrightCheck = false;
  IntroMovieCheck = false;
  CacheTrack = 5;
  TurretGammaEdit = "2.5";
  DetailTextureCheck = true;
  TrilinearCheck = VolumetricCheck = false;
  MouseLagEdit = "0";
  AniCombo = 0;
  DirectToggleCheck = true;
  SpeedBar = 8;
  // Marking the speed as moved makes GatherUserSettings store 0.8 even when the loaded speed was
  // unreadable.
  SpeedBarMoved = true;
  BarkBar = 5;
  // These factors go straight into the current engine model's entries; the preset leaves
  // GammaEdit, HzEdit, ManualRefreshCheck and the other fonts as they are.
  for (const char* name : kOptimalFonts) SetFontFactors(name, 0.6f, 0.8f);
  // Refreshes the edits in case the selected font is one of the preset fonts.
  FontNameComboChange();
}

std::unique_ptr<TDXUISettings> TSettingsPage::GatherUISettings() {
  if (!FUISettings) return nullptr;
  // The model is copied from the current one, so fields the page does not show keep their values.
  auto ui = std::make_unique<TDXUISettings>(*FUISettings);
  ui->Compass = CompassCheck;
  ui->HealthBar = HealthCheck;
  ui->Ammo = AmmoCheck;
  ui->BioEnergyBar = BioEnergyCheck;
  ui->InnerFrame = FrameCheck;
  ui->Reticle = RecticleCheck;
  // Any state in which neither of the first two radios is set counts as custom.
  ui->DatalinkMode = DLDefaultRadio ? dlmDefault : DLBottomRadio ? dlmBottom : dlmCustom;
  // In the default and bottom modes the copied X and Y are kept; WriteChanges writes the fixed
  // place for those modes instead.
  if (ui->DatalinkMode == dlmCustom) {
    const auto x = StrToIntStrict(DLXEdit);
    if (!x) {
      Invalid(seDLXEdit, kInvalidNumberFormat);
      return nullptr;
    }
    const auto y = StrToIntStrict(DLYEdit);
    if (!y) {
      Invalid(seDLYEdit, kInvalidNumberFormat);
      return nullptr;
    }
    ui->DatalinkX = *x;
    ui->DatalinkY = *y;
  }
  return ui;
}

// The typed numbers of the engine model; false, with the message shown, at the first
// that is not one.
bool TSettingsPage::GatherEngineNumbers(TDXDefaultSettings& engine) {
  // A disabled HzEdit cannot be corrected, so its text only counts while it is enabled.
  if (const auto hz = StrToIntStrict(HzEdit)) {
    engine.RefreshRate = *hz;
  } else if (HzEditEnabled()) {
    return Invalid(seHzEdit, kInvalidNumberFormat);
  }
  const auto lag = StrToIntStrict(MouseLagEdit);
  if (!lag) return Invalid(seMouseLagEdit, kInvalidNumberFormat);
  engine.MouseLagThreshold = *lag;
  const auto gamma = ParseFloatAnySep(GammaEdit);
  if (!gamma) return Invalid(seGammaEdit, kInvalidNumberFormat);
  engine.Gamma = *gamma;
  const auto turret = ParseFloatAnySep(TurretGammaEdit);
  if (!turret) return Invalid(seTurretGammaEdit, kInvalidNumberFormat);
  engine.TurretGamma = *turret;
  return true;
}

std::unique_ptr<TDXDefaultSettings> TSettingsPage::GatherDefaultSettings() {
  if (!FDefaultSettings) return nullptr;
  auto engine = std::make_unique<TDXDefaultSettings>(*FDefaultSettings);
  engine->DetailTextures = DetailTextureCheck;
  engine->Trilinear = TrilinearCheck;
  engine->VolumetricLighting = VolumetricCheck;
  engine->ManualRefreshRate = ManualRefreshCheck;
  engine->Overbright = OverbrightCheck;
  engine->HUDFieldOfView = HUDSizeTrack;
  engine->BarkDelay = static_cast<float>(BarkBar);
  // This is the inverse of CachePosition: position 5 stores 1 << 4 = 16. The clamp keeps the shift
  // between 0 and 6.
  engine->CacheSize = std::int32_t{1}
                      << (std::clamp(CacheTrack, kCacheRange.Min, kCacheRange.Max) - 1);
  engine->IntroMoviesShown = IntroMovieCheck;
  engine->DirectMenuToggle = DirectToggleCheck;
  // The typed numbers are read after the flags; on failure the partly filled copy is dropped.
  if (!GatherEngineNumbers(*engine)) return nullptr;
  // An out-of-range AniCombo, such as -1, keeps the copied anisotropy.
  if (AniCombo >= 0 && AniCombo < kAniCount) engine->Anisotropy = std::stoi(kAniItems[AniCombo]);
  return engine;
}

std::unique_ptr<TDXUserSettings> TSettingsPage::GatherUserSettings() {
  if (!FUserSettings) return nullptr;
  auto user = std::make_unique<TDXUserSettings>(*FUserSettings);
  // A factor that could not be read stays as it is unless the user chose a speed.
  if (FUserSettings->MoveSpeedState() != msUnreadable || SpeedBarMoved) {
    // SpeedBar 8 stores 0.8f; the division is done in double and then narrowed.
    user->MoveSpeed = static_cast<float>(SpeedBar / 10.0);
  }
  return user;
}

bool TSettingsPage::ApplyChangesBtnClick() {
  // Cleared first so that an Apply which stops before any check does not report the edit from an
  // earlier one.
  InvalidEdit = seNone;
  if (!CanApply()) return false;
  if (!FMessages.Confirm(kApplyConfirmation)) return false;
  // Typed factors reach the selected entry even when the edit was never left.
  if (const TDXFontInstance* font = SelectedFont()) {
    // An exit handler runs only when the text differs from the stored factor as it would be shown,
    // so an untouched edit is not parsed again. The factors reach the current engine model before
    // GatherDefaultSettings copies it.
    if (ScaleEdit != FormatFloatSafe("0.00", font->Scale, DecimalSeparator) && !ScaleEditExit()) {
      return false;
    }
    if (LeadEdit != FormatFloatSafe("0.00", font->Leading, DecimalSeparator) && !LeadEditExit()) {
      return false;
    }
  }
  // The gathers run in HUD, engine, user order, and the first null stops Apply before anything is
  // written. A null user model is still passed on, and WriteSettingsChanges skips that pair.
  auto ui = GatherUISettings();
  if (!ui) return false;
  auto engine = GatherDefaultSettings();
  if (!engine) return false;
  auto user = GatherUserSettings();
  // The font items refer to the engine model's entries by position, so they follow the
  // new model without being touched.
  if (!WriteSettingsChanges(FUISettings, FDefaultSettings, FUserSettings, std::move(ui),
                            std::move(engine), std::move(user), FMessages)) {
    return false;
  }
  FMessages.Information(kSettingsSaved);
  return true;
}

std::vector<std::pair<std::string, std::string>> TSettingsPage::ControlValues() const {
  // An out-of-range selection prints as an empty value instead of indexing outside the arrays.
  const std::string ani = AniCombo >= 0 && AniCombo < kAniCount ? kAniItems[AniCombo] : "";
  const std::string font = FontNameCombo >= 0 && FontNameCombo < static_cast<int>(FontNames.size())
                               ? FontNames[static_cast<std::size_t>(FontNameCombo)]
                               : "";
  return {
      {"RecticleCheck", Flag(RecticleCheck)},
      {"HUDSizeTrack", std::to_string(HUDSizeTrack)},
      {"CompassCheck", Flag(CompassCheck)},
      {"HealthCheck", Flag(HealthCheck)},
      {"AmmoCheck", Flag(AmmoCheck)},
      {"BioEnergyCheck", Flag(BioEnergyCheck)},
      {"FrameCheck", Flag(FrameCheck)},
      {"OverbrightCheck", Flag(OverbrightCheck)},
      {"IntroMovieCheck", Flag(IntroMovieCheck)},
      {"CacheTrack", std::to_string(CacheTrack)},
      {"GammaEdit", GammaEdit},
      {"TurretGammaEdit", TurretGammaEdit},
      {"DetailTextureCheck", Flag(DetailTextureCheck)},
      {"TrilinearCheck", Flag(TrilinearCheck)},
      {"VolumetricCheck", Flag(VolumetricCheck)},
      {"ManualRefreshCheck", Flag(ManualRefreshCheck)},
      {"HzEdit", HzEdit},
      {"MouseLagEdit", MouseLagEdit},
      {"AniCombo", ani},
      {"DirectToggleCheck", Flag(DirectToggleCheck)},
      {"SpeedBar", std::to_string(SpeedBar)},
      {"BarkBar", std::to_string(BarkBar)},
      {"FontNameCombo", font},
      {"ScaleEdit", ScaleEdit},
      {"LeadEdit", LeadEdit},
      {"DLDefaultRadio", Flag(DLDefaultRadio)},
      {"DLBottomRadio", Flag(DLBottomRadio)},
      {"DLCustomRadio", Flag(DLCustomRadio)},
      {"DLXEdit", DLXEdit},
      {"DLYEdit", DLYEdit},
  };
}

std::vector<std::pair<std::string, std::string>> TSettingsPage::FontValues() const {
  std::vector<std::pair<std::string, std::string>> fonts;
  if (!FDefaultSettings) return fonts;
  for (int i = 0; i < FDefaultSettings->FontCount(); ++i) {
    const TDXFontInstance& font = FDefaultSettings->FontAt(i);
    // Each entry prints scale and leading with two decimals joined by a comma, such as 0.60,0.80
    // after the preset with a '.' separator.
    fonts.emplace_back(font.Name, FormatFloatSafe("0.00", font.Scale, DecimalSeparator) + "," +
                                      FormatFloatSafe("0.00", font.Leading, DecimalSeparator));
  }
  return fonts;
}

}  // namespace karvel
