// TDXUISettings: the HUD flags and the datalink place of System/DX2UI.ini.
#include "settings/uisettings.h"

#include "settings/iniconv.h"
#include "settings/modelio.h"

namespace karvel {
namespace {

// The datalink window's position is kept in this section under Pos_X and Pos_Y.
constexpr const char* kDatalinkSection = "DatalinkWindow.TimeDelayedTextWindow";

struct TPlace {
  std::int32_t X, Y;
};
// Load turns this pair into dlmDefault and kBottomPlace into dlmBottom; any other pair, such as
// (50, 60), loads as dlmCustom.
constexpr TPlace kDefaultPlace{198, 90};
constexpr TPlace kBottomPlace{10, 400};

// The five HUD elements in their load and write order; the reticle follows the datalink.
struct TFlag {
  const char* Section;
  // Member pointers let a single loop read and write every flag in the table.
  bool TDXUISettings::*Field;
};
constexpr TFlag kHudFlags[] = {
    {"Compass", &TDXUISettings::Compass},
    {"HealthBar", &TDXUISettings::HealthBar},
    {"Ammo", &TDXUISettings::Ammo},
    {"BioEnergyBar", &TDXUISettings::BioEnergyBar},
    {"InnerFrame", &TDXUISettings::InnerFrame},
};
constexpr TFlag kReticle{"Reticle", &TDXUISettings::Reticle};

void AddFlag(TIniBatch& batch, const TFlag& flag, const TDXUISettings& next,
             const TDXUISettings& current) {
  // Only a flag that differs from the current model enters the batch, so an unchanged section
  // keeps its text.
  if (next.*flag.Field != current.*flag.Field)
    batch.WriteString(flag.Section, "Active", ActiveValue(next.*flag.Field));
}

bool ReadFlag(std::string_view text, const char* section) {
  return IsActiveValue(ListingValue(settingsio::Listing(text, section), "Active"));
}

// The default and bottom modes write their fixed pair whatever DatalinkX and DatalinkY hold; only
// custom writes the stored pair.
TPlace WrittenPlace(const TDXUISettings& model) {
  switch (model.DatalinkMode) {
    case dlmDefault:
      return kDefaultPlace;
    case dlmBottom:
      return kBottomPlace;
    default:
      return {model.DatalinkX, model.DatalinkY};
  }
}

}  // namespace

TDXUISettings::TDXUISettings(std::string path) : FPath(std::move(path)) {}

std::unique_ptr<TDXUISettings> TDXUISettings::Load(const std::string& path, IMessages&,
                                                   std::string& error) {
  // Only whether the attributes can be read is asked here: the read-only bit is cleared
  // when the file is written, so loading leaves a player's write protection alone.
  if (!AttributesReadable(path)) {
    error = kReadOnlyWarning + path;
    return nullptr;
  }
  auto model = std::make_unique<TDXUISettings>(path);
  // The file is read once, and every section below is looked up in this text.
  const std::string text = TIniFile(path).ReadText();
  for (const TFlag& flag : kHudFlags) (*model).*flag.Field = ReadFlag(text, flag.Section);
  model->Reticle = ReadFlag(text, kReticle.Section);
  const auto listing = settingsio::Listing(text, kDatalinkSection);
  const auto x = settingsio::ReadInteger(ListingValue(listing, "Pos_X"), "Pos_X", path, error);
  if (!x) return nullptr;
  const auto y = settingsio::ReadInteger(ListingValue(listing, "Pos_Y"), "Pos_Y", path, error);
  if (!y) return nullptr;
  model->DatalinkX = *x;
  model->DatalinkY = *y;
  // A custom place typed as 198, 90 therefore loads back as dlmDefault.
  model->DatalinkMode = *x == kDefaultPlace.X && *y == kDefaultPlace.Y ? dlmDefault
                        : *x == kBottomPlace.X && *y == kBottomPlace.Y ? dlmBottom
                                                                       : dlmCustom;
  return model;
}

bool TDXUISettings::WriteChanges(const TDXUISettings& current, IMessages& messages) const {
  TIniBatch batch;
  for (const TFlag& flag : kHudFlags) AddFlag(batch, flag, *this, current);
  const TPlace place = WrittenPlace(*this);
  const bool modeChanged = DatalinkMode != current.DatalinkMode;
  // A mode change rewrites both coordinates even when the stored ones are equal: going from bottom
  // to default writes 198 and 90.
  if (modeChanged || DatalinkX != current.DatalinkX)
    batch.WriteString(kDatalinkSection, "Pos_X", std::to_string(place.X));
  if (modeChanged || DatalinkY != current.DatalinkY)
    batch.WriteString(kDatalinkSection, "Pos_Y", std::to_string(place.Y));
  AddFlag(batch, kReticle, *this, current);
  return settingsio::WriteWithBackup(FPath, batch, messages);
}

}  // namespace karvel
