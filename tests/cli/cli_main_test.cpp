// karvel-cli as a whole: its usage line and version.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/commands.h"

namespace karvel {
namespace {

TEST(CliMain, HelpNamesTheProgramAndVersionIsTheProjects) {
  std::ostringstream out, err;
  EXPECT_EQ(cli::RunCli({"--help"}, out, err), 0);
  EXPECT_NE(out.str().find("Usage: karvel-cli [OPTIONS] SUBCOMMAND"), std::string::npos)
      << out.str();
  std::ostringstream vout, verr;
  EXPECT_EQ(cli::RunCli({"--version"}, vout, verr), 0);
  EXPECT_EQ(vout.str(), "karvel-cli " KARVEL_VERSION "\n");
}

}  // namespace
}  // namespace karvel
