#include "settings/defaultsettings.h"

#include "settings/inifile.h"

namespace karvel {

TDXDefaultSettings::TDXDefaultSettings(std::string path) : FPath(std::move(path)) {}

std::unique_ptr<TDXDefaultSettings> TDXDefaultSettings::Load(const std::string& path, IMessages&,
                                                             std::string& error) {
  error = "not built yet: " + path;
  return nullptr;
}

bool TDXDefaultSettings::WriteChanges(const TDXDefaultSettings&, IMessages&) const { return false; }
void TDXDefaultSettings::ReadFontMappings(const std::vector<std::string>&) {}
void TDXDefaultSettings::WriteFontMappings(TIniBatch&) const {}

}  // namespace karvel
