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
  // Plain string values only, decoded to UTF-8 and cut at a first NUL, as Windows programs
  // read them; names as stored, "" for the default value ("@"). dword, hex and
  // str(n) values (expandable strings included) are not strings and are left out.
  std::vector<std::pair<std::string, std::string>> Values;

  // Value by name, without regard to case; a missing or non-string value is nullopt.
  std::optional<std::string> ReadString(std::string_view name) const;
};

// Parses the text of a system.reg file. Returns nullopt when the text is not a registry
// file (first line "WINE REGISTRY Version 2") or holds no such key. keyPath is relative
// to HKEY_LOCAL_MACHINE, with or without a leading backslash ("\Software\Ion Storm\..."),
// matched without regard to case; a Software key is also looked for under
// Software\Wow6432Node\..., and the plain key wins wherever the two stand in the file.
// Reads only up to the key it finds.
std::optional<TRegistryKey> FindKeyInRegText(std::string_view regText, std::string_view keyPath);

class TWineRegistry {
 public:
  explicit TWineRegistry(std::vector<std::string> prefixes) : FPrefixes(std::move(prefixes)) {}
  // The prefixes in search order: WINEPREFIX, ~/.wine, then the Proton prefixes of the
  // two games in every Steam library (SteamLibraries: ~/.steam/steam,
  // ~/.local/share/Steam, the Flatpak's roots, then the libraries their
  // libraryfolders.vdf names); only those that exist, each once.
  static TWineRegistry FromEnvironment(const TEnvironment& env);

  const std::vector<std::string>& Prefixes() const { return FPrefixes; }
  // The first prefix in which the key is found answers; nullopt when none has it
  // (a missing or unreadable system.reg is a key that cannot be opened).
  std::optional<TRegistryKey> OpenKey(std::string_view keyPath) const;

 private:
  std::vector<std::string> FPrefixes;
};

}  // namespace karvel
