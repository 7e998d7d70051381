// The HUD model: which HUD elements System/DX2UI.ini shows and where the datalink window
// sits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/messages.h"

namespace karvel {

enum TDatalinkMode : std::uint8_t { dlmDefault = 0, dlmBottom = 1, dlmCustom = 2 };

class TUISettings {};

class TDXUISettings : public TUISettings {
 public:
  // Every element hidden, datalink at its default place; nothing read.
  explicit TDXUISettings(std::string path);
  TDXUISettings(const TDXUISettings&) = default;
  TDXUISettings& operator=(const TDXUISettings&) = default;

  // Loads the model from path. Null with error set when the file's attributes cannot be
  // read ("Could not switch off read-only attribute on: PATH") or "Pos_X"/"Pos_Y" of
  // [DatalinkWindow.TimeDelayedTextWindow] is missing or not an integer. Nothing is
  // shown through messages (the caller shows error); the file is not changed.
  static std::unique_ptr<TDXUISettings> Load(const std::string& path, IMessages& messages,
                                             std::string& error);

  // Called on the new model with the one in force: writes every value in which they
  // differ to this model's file in one replacement, after its one-time backup (which is
  // attempted even when nothing differs). Clears the read-only bit only when a value is
  // written. False, with one error shown through messages naming the file, when the
  // backup or the write failed; the file is then unchanged.
  bool WriteChanges(const TDXUISettings& current, IMessages& messages) const;

  const std::string& Path() const { return FPath; }

  bool Reticle = false;
  bool Compass = false;
  bool HealthBar = false;
  bool Ammo = false;
  bool BioEnergyBar = false;
  bool InnerFrame = false;
  TDatalinkMode DatalinkMode = dlmDefault;
  std::int32_t DatalinkX = 198;  // the position in dlmCustom; kept, not written, otherwise
  std::int32_t DatalinkY = 90;

 private:
  std::string FPath;
};

}  // namespace karvel
