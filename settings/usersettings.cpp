#include "settings/usersettings.h"

#include "settings/inifile.h"

namespace karvel {

TDXUserSettings::TDXUserSettings(std::string path) : FPath(std::move(path)) {}

std::unique_ptr<TDXUserSettings> TDXUserSettings::Load(const std::string& path, IMessages&,
                                                       std::string&) {
  return std::make_unique<TDXUserSettings>(path);
}

bool TDXUserSettings::WriteChanges(const TDXUserSettings&, IMessages&) const { return false; }
void TDXUserSettings::ReadMoveSpeed(const std::vector<std::string>&, IMessages&) {}
bool TDXUserSettings::WriteMoveSpeed(TIniBatch&, const std::vector<std::string>&,
                                     IMessages&) const {
  return false;
}
TMoveBinding ParseMoveBinding(std::string_view) { return {}; }

}  // namespace karvel
