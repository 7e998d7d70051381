// Steam's library folders: a game's Proton prefix lives in the library the game is
// installed in, which is often on another drive than Steam itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace karvel {

// The library paths named in the text of a steamapps/libraryfolders.vdf, in file order:
// the "path" value of each numbered block, or, in the older layout, the numbered values
// themselves. Only absolute paths are kept. nullopt when the text is not a well-formed
// "libraryfolders" block (unbalanced braces, an open quote, anything after the block).
std::optional<std::vector<std::string>> ParseLibraryFolders(std::string_view text);

// The Steam roots in search order, whether they exist or not: ~/.steam/steam,
// ~/.local/share/Steam, then the Flatpak's ~/.var/app/com.valvesoftware.Steam/
// .local/share/Steam and .../data/Steam. Empty without a home folder.
std::vector<std::string> SteamRoots(const TEnvironment& env);

// Every library folder: the roots themselves, then the libraries named in each root's
// steamapps/libraryfolders.vdf. Existing folders only, each once however it is reached
// (links followed, first spelling kept), each ending in '/'. A missing, unreadable,
// oversized or malformed libraryfolders.vdf adds nothing.
std::vector<std::string> SteamLibraries(const TEnvironment& env);

}  // namespace karvel
