// The read-only registry of the Windows games: the registry files of Wine prefixes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace karvel {

// One opened key: the prefix whose system.reg holds it and its string values.
struct TRegistryKey {
  std::string Prefix;  // native folder of the prefix, ending in '/'
  std::vector<std::pair<std::string, std::string>> Values;  // decoded; names as stored

  // Value by name, without regard to case; a missing or non-string value is nullopt.
  std::optional<std::string> ReadString(std::string_view name) const;
};

// Parses the text of a system.reg file. Returns nullopt when the text is not a registry
// file. keyPath is relative to HKEY_LOCAL_MACHINE, with or without a leading backslash
// ("\Software\Ion Storm\..."); it is also looked for under Software\Wow6432Node\....
std::optional<TRegistryKey> FindKeyInRegText(std::string_view regText, std::string_view keyPath);

class TWineRegistry {
 public:
  explicit TWineRegistry(std::vector<std::string> prefixes) : FPrefixes(std::move(prefixes)) {}
  // The prefixes in search order: WINEPREFIX, ~/.wine, then the Proton prefixes of the
  // two games under ~/.steam/steam and ~/.local/share/Steam; only those that exist.
  static TWineRegistry FromEnvironment(const TEnvironment& env);

  const std::vector<std::string>& Prefixes() const { return FPrefixes; }
  // The first prefix in which the key is found answers; nullopt when none has it
  // (a missing or unreadable system.reg is a key that cannot be opened).
  std::optional<TRegistryKey> OpenKey(std::string_view keyPath) const;

 private:
  std::vector<std::string> FPrefixes;
};

}  // namespace karvel
