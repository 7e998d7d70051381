// The engine model: graphics, gameplay and font settings of System/Default.ini, with the
// font mappings and the switch that rebinds three menu screens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages.h"

namespace karvel {

class TIniBatch;

// One entry of [FontMappings]: key = font,scale,leading.
class TDXFontInstance {
 public:
  TDXFontInstance(std::string name, std::string font, float scale, float leading)
      : Name(std::move(name)), Font(std::move(font)), Scale(scale), Leading(leading) {}
  TDXFontInstance(const TDXFontInstance&) = default;
  TDXFontInstance& operator=(const TDXFontInstance&) = default;

  std::string Name;  // the key, e.g. "HudFont12__d"
  std::string Font;  // first comma-separated part of the value
  float Scale = 0;
  float Leading = 0;
  // False when the value was not exactly a font part and two numbers within their
  // lengths (extra fields, a comment, a missing or unreadable number): the entry is shown
  // but never written back, so what the model does not understand survives.
  bool Writable = true;
};

class TDefaultSettings {};

class TDXDefaultSettings : public TDefaultSettings {
 public:
  explicit TDXDefaultSettings(std::string path);  // all off and 0, no fonts; nothing read
  // Copies every field; the font entries are copied, so editing the copy's entries leaves
  // the original's alone.
  TDXDefaultSettings(const TDXDefaultSettings&) = default;
  TDXDefaultSettings& operator=(const TDXDefaultSettings&) = default;

  // Loads the model from path. When the attributes cannot be read the warning
  // "Could not switch off read-only attribute on: PATH" is shown and loading goes on. A
  // fractional value that is not a number shows "Invalid number format" and reads as 0.
  // Null with error set when "ManualRefreshRateHz", "MouseLagThreshold", "MaxAnisotropy",
  // "FOV__d" or "CacheSizeMegs" (the text before a ';') is missing or not an integer
  // (so also when the file is missing). The file is not changed.
  static std::unique_ptr<TDXDefaultSettings> Load(const std::string& path, IMessages& messages,
                                                  std::string& error);

  // Called on the new model with the one in force: writes the values that differ (floats
  // compared in single precision), the intro movie backup key and every writable font
  // mapping, in one replacement of the file after its one-time backup. The direct menu
  // toggle turned off deletes only those of its nine keys that still hold the value the
  // toggle writes. A startup movie list that may have been cut when read is not written
  // (and the movie switch not changed), with a warning. The read-only bit is cleared only
  // when the file is written. False, with one error shown through messages naming the
  // file, when the backup or the write failed (the file is then unchanged) or a
  // fractional value is not finite.
  bool WriteChanges(const TDXDefaultSettings& current, IMessages& messages) const;

  int FontCount() const { return static_cast<int>(FFonts.size()); }
  TDXFontInstance& FontAt(int index) { return FFonts.at(static_cast<std::size_t>(index)); }
  const TDXFontInstance& FontAt(int index) const {
    return FFonts.at(static_cast<std::size_t>(index));
  }
  // Fills the font list from the "key=value" listing of [FontMappings]: keys holding
  // "__d" and not beginning with lower-case "font", each name once (its first
  // occurrence, letter case ignored).
  void ReadFontMappings(const std::vector<std::string>& listing);
  // Adds every writable entry as key = font,scale,leading with two decimals.
  void WriteFontMappings(TIniBatch& batch) const;

  const std::string& Path() const { return FPath; }

  bool DetailTextures = false;
  bool Trilinear = false;
  bool VolumetricLighting = false;
  bool ManualRefreshRate = false;
  std::int32_t RefreshRate = 0;  // Hz
  std::int32_t MouseLagThreshold = 0;
  std::int32_t Anisotropy = 0;
  std::int32_t HUDFieldOfView = 0;  // "FOV__d"
  float BarkDelay = 0;              // seconds
  std::int32_t CacheSize = 0;       // MB
  bool IntroMoviesShown = false;
  std::string IntroMovieList;
  bool DirectMenuToggle = false;
  float Gamma = 0;
  float TurretGamma = 0;
  bool Overbright = false;

 private:
  void AddIntroMovies(TIniBatch& batch, const TDXDefaultSettings& current,
                      IMessages& messages) const;
  std::string NotFiniteReason() const;

  std::string FPath;
  std::vector<TDXFontInstance> FFonts;
};

// The nine menu-layer bindings that the direct menu toggle writes, in writing order.
struct TMenuBinding {
  const char* Section;
  const char* Key;
  const char* Action;
};
inline constexpr TMenuBinding kMenuBindings[9] = {
    {"InventoryMenuLayerBindings0", "V", "MenuBack"},
    {"InventoryMenuLayerBindings0", "B", "ToggleBiomodMenu"},
    {"InventoryMenuLayerBindings0", "N", "ToggleDataVaultWindow"},
    {"BiomodInstallMenuLayerBindings0", "B", "MenuBack"},
    {"BiomodInstallMenuLayerBindings0", "V", "ToggleInventoryMenu"},
    {"BiomodInstallMenuLayerBindings0", "N", "ToggleDataVaultWindow"},
    {"DatavaultMenuLayerBindings0", "N", "MenuBack"},
    {"DatavaultMenuLayerBindings0", "V", "ToggleInventoryMenu"},
    {"DatavaultMenuLayerBindings0", "B", "ToggleBiomodMenu"},
};

}  // namespace karvel
