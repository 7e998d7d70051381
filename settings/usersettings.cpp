// TDXUserSettings: the factor of the "MoveForwardBackward" bindings in User.ini.
#include "settings/usersettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>

#include "settings/iniconv.h"
#include "settings/inifile.h"
#include "settings/modelio.h"

namespace karvel {
namespace {

constexpr const char* kBindings = "GameInputBindings0";
constexpr std::string_view kAction = "MoveForwardBackward";

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool FileMissing(const std::string& path) {
  struct stat info {};
  return path.empty() || (stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR));
}

// Key and value of a listing line.
std::pair<std::string, std::string> Split(const std::string& line) {
  const std::size_t eq = line.find('=');
  return {line.substr(0, eq), eq == std::string::npos ? std::string() : line.substr(eq + 1)};
}

}  // namespace

TMoveBinding ParseMoveBinding(std::string_view value) {
  TMoveBinding binding;
  if (value.substr(0, kAction.size()) != kAction) return binding;
  if (value.size() > kAction.size() && IsWordChar(value[kAction.size()])) return binding;
  binding.Found = true;
  std::size_t pos = kAction.size();
  while (pos < value.size() && IsBlank(value[pos])) ++pos;
  std::size_t end = pos;
  // The factor runs to the next blank or '|' (which starts the next command).
  while (end < value.size() && !IsBlank(value[end]) && value[end] != '|') ++end;
  if (end == pos) pos = end = kAction.size();  // no factor: a new one goes right after
  binding.Factor = std::string(value.substr(pos, end - pos));
  binding.FactorBegin = pos;
  binding.FactorEnd = end;
  return binding;
}

TDXUserSettings::TDXUserSettings(std::string path) : FPath(std::move(path)) {}

std::unique_ptr<TDXUserSettings> TDXUserSettings::Load(const std::string& path, IMessages& messages,
                                                       std::string&) {
  auto model = std::make_unique<TDXUserSettings>(path);
  if (FileMissing(path)) {
    messages.Warning(path + "\r\n\r\nFile does not exist. Please run Deus Ex 2 first.");
    return model;
  }
  // The read-only bit is cleared only when the file is written.
  if (!AttributesReadable(path)) messages.Warning(kReadOnlyWarning + path);
  model->ReadMoveSpeed(TIniFile(path).ReadSectionValues(kBindings), messages);
  return model;
}

void TDXUserSettings::ReadMoveSpeed(const std::vector<std::string>& listing, IMessages& messages) {
  for (const std::string& line : listing) {
    const TMoveBinding binding = ParseMoveBinding(Split(line).second);
    if (!binding.Found) continue;
    if (binding.Factor.empty()) return;  // the speed is not set
    if (const auto factor = ParseFloatAnySep(binding.Factor)) {
      MoveSpeed = std::fabs(*factor);
      FMoveSpeedState = msRead;
    } else {
      messages.Error(kInvalidNumberFormat);
      MoveSpeed = 0;
      FMoveSpeedState = msUnreadable;
    }
    return;
  }
}

bool TDXUserSettings::WriteMoveSpeed(TIniBatch& batch, const std::vector<std::string>& listing,
                                     IMessages& messages) const {
  const float speed = std::fabs(MoveSpeed);
  bool any = false;
  for (const std::string& line : listing) {
    const auto [key, value] = Split(line);
    const TMoveBinding binding = ParseMoveBinding(value);
    if (!binding.Found) continue;
    any = true;
    if (MayBeCutValue(value)) {  // writing it back would lose its end
      messages.Warning("The binding " + key + " in " + FPath +
                       " is too long to be rewritten and was left as it is.");
      continue;
    }
    // An unreadable or missing factor counts as positive; the sign stays with its binding.
    const auto old = ParseFloatAnySep(binding.Factor);
    const float factor = old && *old < 0 && speed > 0 ? -speed : speed;
    // A blank keeps the new factor apart from the action ("MoveForwardBackward-1").
    const bool glued = binding.FactorBegin == kAction.size();
    const std::string text = value.substr(0, binding.FactorBegin) + (glued ? " " : "") +
                             FormatFixed6(factor) + value.substr(binding.FactorEnd);
    batch.WriteString(kBindings, key, text);
  }
  return any;
}

bool TDXUserSettings::WriteChanges(const TDXUserSettings& current, IMessages& messages) const {
  if (!std::isfinite(MoveSpeed)) {
    messages.Error("could not write " + FPath + ": the movement speed is not a finite number");
    return false;
  }
  TIniBatch batch;
  if (MoveSpeed != current.MoveSpeed && !FPath.empty())
    WriteMoveSpeed(batch, TIniFile(FPath).ReadSectionValues(kBindings), messages);
  if (FPath.empty()) return true;  // no per-user folder: no file to keep or change
  return settingsio::WriteWithBackup(FPath, batch, messages);
}

}  // namespace karvel
