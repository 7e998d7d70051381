// What Karvel takes from the process environment, gathered in one value so that tests
// can build their own (a generated prefix, a temporary home).
#pragma once

#include <optional>
#include <string>

namespace karvel {

struct TEnvironment {
  std::optional<std::string> WinePrefix;  // WINEPREFIX, when set
  std::string Home;                       // HOME
  std::string User;                       // login name (USER, else the password entry)
  std::string XdgConfigHome;              // XDG_CONFIG_HOME or Home + "/.config"
  std::string XdgCacheHome;               // XDG_CACHE_HOME or Home + "/.cache"

  static TEnvironment FromProcess();
};

// The process-wide environment that the profiles and the window use. Tests replace it.
const TEnvironment& CurrentEnvironment();
void SetCurrentEnvironment(const TEnvironment& env);

}  // namespace karvel
