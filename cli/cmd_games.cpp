// karvel-cli games: what Karvel finds of each game, for a user whose game is not found.
#include <ostream>

#include "app/iongame.h"
#include "browser/resourcelist.h"
#include "cli/commands.h"
#include "platform/registry.h"
#include "platform/steam.h"

namespace karvel::cli {
namespace {

const char* InstallKindText(int kind) {
  switch (kind) {
    case ikFull:
      return "full";
    case ikDemo:
      return "demo";
    default:
      return "none";
  }
}

// userSettings: whether the game has the user settings file the Settings page edits
// (Deus Ex 2 only; Thief 3 never reads Deus Ex 2's User.ini).
void Describe(const TIonGame& game, std::ostream& out, bool userSettings) {
  out << game.GetGameName() << '\n';
  out << "  install path: " << (game.InstallPath.empty() ? "not found" : game.InstallPath) << '\n';
  out << "  install kind: " << InstallKindText(game.GetInstallKind()) << '\n';
  const std::string folder = game.GetPath(pkDatabaseFolder);
  const std::string ext = game.GetResourceExtension();
  out << "  database folder: " << folder << '\n';
  out << "  extension: " << ext << '\n';
  const auto names = game.InstallPath.empty() ? std::vector<std::string>{}
                                              : ListDatabaseNames(folder, ext);
  out << "  databases:";
  for (const std::string& name : names) out << ' ' << name;
  out << (names.empty() ? " none\n" : "\n");
  if (!userSettings) return;
  const std::string user = game.GetPath(pkUserSettings);
  out << "  user settings: " << (user.empty() ? "none" : user) << '\n';
}

}  // namespace

void AddGamesCommand(CLI::App& app, TCliContext& context) {
  auto* cmd = app.add_subcommand("games", "Show what Karvel finds of each game");
  cmd->callback([&context] {
    const TEnvironment& env = CurrentEnvironment();
    const auto prefixes = TWineRegistry::FromEnvironment(env).Prefixes();
    context.Out << "prefixes searched:";
    for (const std::string& prefix : prefixes) context.Out << ' ' << prefix;
    context.Out << (prefixes.empty() ? " none\n" : "\n");
    // "not found" below says what the start-up message would say.
    TRecorderMessages quiet;
    Describe(TDX2Game(env, quiet), context.Out, true);
    Describe(TThief3Game(env, quiet), context.Out, false);
    // Where the Proton prefixes above were looked for, so a library Steam does not list
    // shows as missing here.
    const auto libraries = SteamLibraries(env);
    context.Out << "steam libraries:";
    for (const std::string& library : libraries) context.Out << ' ' << library;
    context.Out << (libraries.empty() ? " none\n" : "\n");
    context.ExitCode = 0;
  });
}

}  // namespace karvel::cli
