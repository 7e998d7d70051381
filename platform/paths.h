// Native paths for the game's Windows paths, found as Wine finds them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace karvel {

// "C:\Games\DX2" in a prefix -> the native path through <prefix>/dosdevices/c: (links
// followed); backslashes become '/'. A path without a drive letter only has its
// backslashes turned. A drive with no link maps to "" .
std::string WindowsToNativePath(const std::string& prefix, std::string_view windowsPath);

// Backslashes to '/', nothing else.
std::string SlashPath(std::string_view path);

// When path does not exist as written, each part is matched without regard to case
// against its folder's entries (the first match in sorted order). Returns the path as it
// exists; when a part cannot be found, it and the parts after it stay as written (so a
// file about to be created lands in the folder that exists).
std::string ResolveCaseInsensitive(const std::string& path);

// The user's documents folder in a prefix: drive_c/users/<user>/Documents (older
// prefixes: My Documents), <user> the login name or steamuser, whichever exists (in that
// order); a link counts when it leads to a folder, and the path through the prefix is
// returned. Ends in '/'; "" when none exists.
std::string PersonalFolder(const std::string& prefix, const TEnvironment& env);

// Karvel's own folders: $XDG_CONFIG_HOME/karvel/ and $XDG_CACHE_HOME/karvel/, each
// ending in '/' ("" when the environment has no such base folder). The Ensure... forms
// create the folder (the cache with mode 0700) and return "" when that fails; the cache
// is also refused when it is a link or not owned by the user, since files with fixed
// names are written there.
std::string ToolFolder(const TEnvironment& env);
std::string CacheFolder(const TEnvironment& env);
std::string EnsureToolFolder(const TEnvironment& env);
std::string EnsureCacheFolder(const TEnvironment& env);

bool FileExists(const std::string& path);  // any kind of directory entry

// The candidates that are folders, each once however it is reached (links followed, the
// first spelling kept), in their order and ending in '/'.
std::vector<std::string> ExistingFoldersOnce(const std::vector<std::string>& candidates);

}  // namespace karvel
