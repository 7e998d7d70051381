// TDXDefaultSettings: engine, gameplay and font settings of System/Default.ini.
#include "settings/defaultsettings.h"

#include <cmath>
#include <set>

#include "platform/casefold.h"
#include "settings/iniconv.h"
#include "settings/inifile.h"
#include "settings/modelio.h"

namespace karvel {
namespace {

constexpr const char* kRenderDevice = "D3DDrv.D3DRenderDevice";
constexpr const char* kFontMappings = "FontMappings";
constexpr const char* kIntroKey = "ShortIntroMovies__d";
// The movie list is parked under this key while startup movies are switched off; AddIntroMovies
// writes it with the list on every write.
constexpr const char* kIntroParkKey = "ShortIntroMovies__d_bak";

// Lengths of a font mapping value and its parts that the model takes as its own.
constexpr std::size_t kMaxFontValue = 511;
// Caps for the font part and for each factor part; an entry over any cap still loads but is never
// written back.
constexpr std::size_t kMaxFontPart = 255;
constexpr std::size_t kMaxFactorPart = 15;

// The listing's value of key, as the loading steps read it.
struct TReader {
  // The whole file text; each lookup takes the section's listing from it again.
  std::string_view Text;
  const std::string& Path;
  IMessages& Messages;
  // Filled by settingsio::ReadInteger when an integer cannot be read, and handed back by Load
  // together with a null model.
  std::string& Error;

  std::string Value(const char* section, const char* key) const {
    return ListingValue(settingsio::Listing(Text, section), key);
  }
  bool Flag(const char* section, const char* key) const { return IsTrueValue(Value(section, key)); }
  float Float(const char* section, const char* key) const {
    return StrToFloatAnySep(Value(section, key), Messages);
  }
  // On failure, field keeps its previous value, and the false return stops LoadValues.
  bool Integer(const char* section, const char* key, std::int32_t& field) const {
    return IntegerOf(Value(section, key), key, field);
  }
  bool IntegerOf(std::string_view value, const char* key, std::int32_t& field) const {
    const auto number = settingsio::ReadInteger(value, key, Path, Error);
    if (number) field = *number;
    return number.has_value();
  }
};

// "32 ; comment" reads as 32: the game's own file carries such comments.
std::string BeforeComment(const std::string& value) {
  // Without a ';', find gives npos and substr keeps the whole value. Only spaces and tabs are
  // trimmed, so " 64 " gives "64".
  std::string_view text = std::string_view(value).substr(0, value.find(';'));
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

std::vector<std::string_view> SplitAtCommas(std::string_view value) {
  std::vector<std::string_view> parts;
  // pos runs up to and including size, so the part after the last comma is taken, and empty parts
  // are dropped. For "a,b", the loop yields a and b, then ends once pos passes size; "Arial,,1.5"
  // gives just two parts.
  for (std::size_t pos = 0; pos <= value.size();) {
    const std::size_t comma = std::min(value.find(',', pos), value.size());
    if (comma > pos) parts.push_back(value.substr(pos, comma - pos));
    pos = comma + 1;
  }
  return parts;
}

TDXFontInstance FontEntry(std::string name, std::string_view value) {
  const auto parts = SplitAtCommas(value);
  // A missing part reads as empty, so even a short value builds an entry, with factors of 0.
  auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : std::string_view(); };
  const auto scale = ParseFloatAnySep(part(1));
  const auto leading = ParseFloatAnySep(part(2));
  TDXFontInstance entry(std::move(name), std::string(part(0)), scale.value_or(0),
                        leading.value_or(0));
  // "Tahoma,1.5,0.9" is writable and goes back as Tahoma,1.50,0.90. In "Tahoma,,0.9" the empty
  // part is dropped, so 0.9 becomes the scale and the entry stays read-only.
  entry.Writable = parts.size() == 3 && scale && leading && value.size() <= kMaxFontValue &&
                   part(0).size() <= kMaxFontPart && part(1).size() <= kMaxFactorPart &&
                   part(2).size() <= kMaxFactorPart &&
                   // Written back with two decimals, a factor must still fit, or the
                   // next load would no longer take the entry as its own.
                   FormatFloatPoint("0.00", entry.Scale).size() <= kMaxFactorPart &&
                   FormatFloatPoint("0.00", entry.Leading).size() <= kMaxFactorPart;
  return entry;
}

// Reads in this order and returns false at the first integer that fails, leaving the fields after
// it unread; flags and floats cannot fail here.
bool LoadValues(TDXDefaultSettings& m, const TReader& r) {
  m.ManualRefreshRate = r.Flag(kRenderDevice, "UseManualRefreshRate");
  if (!r.Integer(kRenderDevice, "ManualRefreshRateHz", m.RefreshRate)) return false;
  m.DetailTextures = r.Flag(kRenderDevice, "DetailTextures");
  m.Trilinear = r.Flag(kRenderDevice, "UseTrilinear");
  m.VolumetricLighting = r.Flag(kRenderDevice, "VolumetricLightning");
  if (!r.Integer("Flesh", "MouseLagThreshold", m.MouseLagThreshold)) return false;
  if (!r.Integer("Flesh", "MaxAnisotropy", m.Anisotropy)) return false;
  m.Overbright = r.Flag("Flesh", "Overbright");
  m.Gamma = r.Float("WinDrv.WindowsClient", "Gamma");
  if (!r.Integer("WindowManager", "FOV__d", m.HUDFieldOfView)) return false;
  m.BarkDelay = r.Float("Conversations", "RadialBarkDelayTime");
  const std::string cache = BeforeComment(r.Value("Engine.GameEngine", "CacheSizeMegs"));
  // CacheSizeMegs is the only value that goes through BeforeComment before its integer read.
  if (!r.IntegerOf(cache, "CacheSizeMegs", m.CacheSize)) return false;
  // Switched off, the movie list is parked under a second key, from which it comes back.
  m.IntroMovieList = r.Value("PCStartup", kIntroKey);
  m.IntroMoviesShown = !m.IntroMovieList.empty();
  // When the main key is empty, the list comes from the park key, and IntroMoviesShown stays
  // false.
  if (!m.IntroMoviesShown) m.IntroMovieList = r.Value("PCStartup", kIntroParkKey);
  m.TurretGamma = r.Float("BotDominationOverlay", "Gamma");
  // Only the first menu binding's value decides the toggle.
  m.DirectMenuToggle = r.Value(kMenuBindings[0].Section, kMenuBindings[0].Key) == "MenuBack";
  return true;
}

// Each Add helper writes only when the edited value differs from current, so keys left alone keep
// their text as it was.
void AddFlag(TIniBatch& b, const char* section, const char* key, bool next, bool current) {
  if (next != current) b.WriteString(section, key, TrueValue(next));
}
void AddInteger(TIniBatch& b, const char* section, const char* key, std::int32_t next,
                std::int32_t current) {
  if (next != current) b.WriteString(section, key, std::to_string(next));
}
void AddFloat(TIniBatch& b, const char* section, const char* key, float next, float current) {
  // Floats here go out with format "0.0", while font factors use "0.00".
  if (next != current) b.WriteString(section, key, FormatFloatPoint("0.0", next));
}

// When on, every binding's action is written. When off, a key is deleted only where it still holds
// that binding's action.
void AddMenuBindings(TIniBatch& batch, bool on) {
  for (const TMenuBinding& binding : kMenuBindings) {
    if (on) {
      batch.WriteString(binding.Section, binding.Key, binding.Action);
    } else {
      // A key the player had bound to something else before stays.
      batch.DeleteKeyIfValue(binding.Section, binding.Key, binding.Action);
    }
  }
}

}  // namespace

TDXDefaultSettings::TDXDefaultSettings(std::string path) : FPath(std::move(path)) {}

std::unique_ptr<TDXDefaultSettings> TDXDefaultSettings::Load(const std::string& path,
                                                             IMessages& messages,
                                                             std::string& error) {
  // The read-only bit is cleared only when the file is written.
  if (!AttributesReadable(path)) messages.Warning(kReadOnlyWarning + path);
  auto model = std::make_unique<TDXDefaultSettings>(path);
  const std::string text = TIniFile(path).ReadText();
  // A failed integer returns nullptr with error set; the font mappings are read only after every
  // value has loaded.
  if (!LoadValues(*model, TReader{text, path, messages, error})) return nullptr;
  model->ReadFontMappings(settingsio::Listing(text, kFontMappings));
  return model;
}

void TDXDefaultSettings::ReadFontMappings(const std::vector<std::string>& listing) {
  FFonts.clear();
  std::set<std::string> listed;  // a key found twice is the first one, for reading and writing
  for (const std::string& line : listing) {
    const std::size_t eq = line.find('=');
    const std::string name = line.substr(0, eq);
    // Skips lines whose name is empty, lacks "__d" or begins with lower-case "font"; rfind at
    // position 0 is a case-sensitive prefix test.
    if (name.empty() || name.find("__d") == std::string::npos || name.rfind("font", 0) == 0)
      continue;
    // The listing carries each key's first value on every line of the key.
    if (listed.insert(FoldCase(name)).second)
      FFonts.push_back(FontEntry(name, eq == std::string::npos ? "" : line.substr(eq + 1)));
  }
}

void TDXDefaultSettings::WriteFontMappings(TIniBatch& batch) const {
  // Every writable font is written whether it changed or not, so each save rewrites its factors
  // with two decimals.
  for (const auto& font : FFonts) {
    if (!font.Writable) continue;
    batch.WriteString(kFontMappings, font.Name,
                      font.Font + "," + FormatFloatPoint("0.00", font.Scale) + "," +
                          FormatFloatPoint("0.00", font.Leading));
  }
}

// Compares this model with current and batches only the keys that differ, apart from fonts and the
// park key. The batch is then written in one go through WriteWithBackup.
bool TDXDefaultSettings::WriteChanges(const TDXDefaultSettings& current,
                                      IMessages& messages) const {
  // The whole write is refused before anything is batched, so no key gets a non-finite value as
  // text.
  if (auto reason = NotFiniteReason(); !reason.empty()) {
    messages.Error("could not write " + FPath + ": " + reason);
    return false;
  }
  const TDXDefaultSettings& c = current;
  TIniBatch b;
  AddFlag(b, kRenderDevice, "DetailTextures", DetailTextures, c.DetailTextures);
  AddFlag(b, kRenderDevice, "UseTrilinear", Trilinear, c.Trilinear);
  AddFlag(b, kRenderDevice, "VolumetricLightning", VolumetricLighting, c.VolumetricLighting);
  AddFlag(b, kRenderDevice, "UseManualRefreshRate", ManualRefreshRate, c.ManualRefreshRate);
  AddInteger(b, kRenderDevice, "ManualRefreshRateHz", RefreshRate, c.RefreshRate);
  AddInteger(b, "Flesh", "MouseLagThreshold", MouseLagThreshold, c.MouseLagThreshold);
  AddInteger(b, "Flesh", "MaxAnisotropy", Anisotropy, c.Anisotropy);
  AddFlag(b, "Flesh", "Overbright", Overbright, c.Overbright);
  AddFloat(b, "WinDrv.WindowsClient", "Gamma", Gamma, c.Gamma);
  AddInteger(b, "WindowManager", "FOV__d", HUDFieldOfView, c.HUDFieldOfView);
  AddFloat(b, "Conversations", "RadialBarkDelayTime", BarkDelay, c.BarkDelay);
  AddInteger(b, "Engine.GameEngine", "CacheSizeMegs", CacheSize, c.CacheSize);
  AddIntroMovies(b, c, messages);
  AddFloat(b, "BotDominationOverlay", "Gamma", TurretGamma, c.TurretGamma);
  // Bindings are touched only when the toggle changed.
  if (DirectMenuToggle != c.DirectMenuToggle) AddMenuBindings(b, DirectMenuToggle);
  WriteFontMappings(b);
  return settingsio::WriteWithBackup(FPath, b, messages);
}

void TDXDefaultSettings::AddIntroMovies(TIniBatch& batch, const TDXDefaultSettings& current,
                                        IMessages& messages) const {
  const bool switched = IntroMoviesShown != current.IntroMoviesShown;
  // A list the reader may have cut would lose its end if written back: both keys stay.
  if (MayBeCutValue(IntroMovieList)) {
    if (switched)
      messages.Warning("The startup movie list in " + FPath +
                       " is too long to be moved; the startup movies were left as they are.");
    return;
  }
  // When switched on, the main key gets the list; when switched off, it is emptied. The park key
  // gets the list on every write, so hiding the movies with list X leaves the main key empty and
  // the park key X.
  if (switched) batch.WriteString("PCStartup", kIntroKey, IntroMoviesShown ? IntroMovieList : "");
  batch.WriteString("PCStartup", kIntroParkKey, IntroMovieList);
}

// Empty when every checked value is finite. Otherwise it names the first bad value, checking fonts
// that are not writable too.
std::string TDXDefaultSettings::NotFiniteReason() const {
  if (!std::isfinite(Gamma) || !std::isfinite(TurretGamma) || !std::isfinite(BarkDelay))
    return "a gamma or the bark delay is not a finite number";
  for (const auto& font : FFonts) {
    if (!std::isfinite(font.Scale) || !std::isfinite(font.Leading))
      return "a factor of the font " + font.Name + " is not a finite number";
  }
  return std::string();
}

}  // namespace karvel
