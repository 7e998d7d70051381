#include "settings/uisettings.h"

namespace karvel {

TDXUISettings::TDXUISettings(std::string path) : FPath(std::move(path)) {}

std::unique_ptr<TDXUISettings> TDXUISettings::Load(const std::string& path, IMessages&,
                                                   std::string& error) {
  error = "not built yet: " + path;
  return nullptr;
}

bool TDXUISettings::WriteChanges(const TDXUISettings&, IMessages&) const { return false; }

}  // namespace karvel
