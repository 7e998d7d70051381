/*
 * Tests TEnvironment::FromProcess, which reads HOME, USER, WINEPREFIX and the XDG folders from the
 * process environment, and the replaceable current environment. TEnvVars changes variables for one
 * test, and its destructor writes back the saved values.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace karvel {
namespace {

// Sets environment variables for one test and restores them afterwards.
class TEnvVars {
 public:
  ~TEnvVars() {
    for (const auto& [name, value] : FSaved) {
      // A saved nullopt means the variable was unset before, so it is removed again rather than
      // set to an empty string.
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void Set(const char* name, const char* value) {
    const char* old = getenv(name);
    // Saves the value held before this call, or nullopt when the variable was unset, and only then
    // changes it.
    FSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

TEST(Environment, FromProcess) {
  TEnvVars vars;
  vars.Set("HOME", "/home/tester");
  vars.Set("USER", "tester");
  // An empty WINEPREFIX counts as unset, so WinePrefix stays empty below.
  vars.Set("WINEPREFIX", "");
  vars.Set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
  vars.Set("XDG_CACHE_HOME", "/var/cache/tester");
  TEnvironment env = TEnvironment::FromProcess();
  EXPECT_FALSE(env.WinePrefix);
  EXPECT_EQ(env.Home, "/home/tester");
  EXPECT_EQ(env.User, "tester");
  // The relative XDG_CONFIG_HOME is ignored, so the config folder falls back to HOME plus
  // /.config.
  EXPECT_EQ(env.XdgConfigHome, "/home/tester/.config");
  EXPECT_EQ(env.XdgCacheHome, "/var/cache/tester");

  vars.Set("WINEPREFIX", "/games/pfx");
  vars.Set("USER", nullptr);
  env = TEnvironment::FromProcess();
  EXPECT_EQ(env.WinePrefix, "/games/pfx");
  // With USER unset, User comes from the password entry of the current user id, or is empty when
  // there is none.
  const passwd* entry = getpwuid(getuid());  // a container may have none
  EXPECT_EQ(env.User, entry ? entry->pw_name : "");
}

TEST(Environment, CurrentCanBeReplaced) {
  const TEnvironment saved = CurrentEnvironment();
  TEnvironment env;
  env.Home = "/somewhere";
  SetCurrentEnvironment(env);
  EXPECT_EQ(CurrentEnvironment().Home, "/somewhere");
  // Puts back the environment saved at the start, so later tests see what they would have seen
  // without this one.
  SetCurrentEnvironment(saved);
}

}  // namespace
}  // namespace karvel
