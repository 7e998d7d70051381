/*
 * Builds the process's TEnvironment from environment variables, falling back to the password entry
 * for home and user name. The result lives in one function-local static: CurrentEnvironment reads
 * it and SetCurrentEnvironment overwrites it.
 */
#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace karvel {
namespace {

std::optional<std::string> GetEnv(const char* name) {
  const char* value = std::getenv(name);
  // An empty value counts as unset, so HOME="" falls back to the password entry like a missing
  // HOME.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// XDG base folders must be absolute; a relative value is ignored, as the XDG rules ask.
std::string XdgFolder(const char* name, const std::string& home, const char* fallback) {
  if (auto value = GetEnv(name); value && value->front() == '/') return *value;
  // With no home, the folder stays "" rather than becoming "/.config" at the file system root.
  if (home.empty()) return std::string();
  return home + fallback;
}

const passwd* PasswordEntry() {
  return getpwuid(getuid());  // the GUI thread is the only caller
}

TEnvironment& ProcessWide() {
  static TEnvironment env = TEnvironment::FromProcess();
  return env;
}

}  // namespace

TEnvironment TEnvironment::FromProcess() {
  TEnvironment env;
  env.WinePrefix = GetEnv("WINEPREFIX");
  const passwd* entry = nullptr;
  if (auto home = GetEnv("HOME")) {
    env.Home = *home;
  } else if ((entry = PasswordEntry()) != nullptr && entry->pw_dir != nullptr) {
    env.Home = entry->pw_dir;
  }
  if (auto user = GetEnv("USER")) {
    env.User = *user;
  } else if ((entry = PasswordEntry()) != nullptr && entry->pw_name != nullptr) {
    env.User = entry->pw_name;
  }
  env.XdgConfigHome = XdgFolder("XDG_CONFIG_HOME", env.Home, "/.config");
  env.XdgCacheHome = XdgFolder("XDG_CACHE_HOME", env.Home, "/.cache");
  return env;
}

const TEnvironment& CurrentEnvironment() { return ProcessWide(); }

// The first call builds the process value before replacing it, so FromProcess runs even when a
// test supplies its own.
void SetCurrentEnvironment(const TEnvironment& env) { ProcessWide() = env; }

}  // namespace karvel
