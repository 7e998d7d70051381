// karvel-cli settings: the Settings page of Deus Ex 2 without the window. "show" prints
// what the page shows after loading; "optimal --yes" is "Set Optimal", then "Apply
// Changes" answered with Yes; "restore --yes" puts the INI files' backups back.
#include <memory>
#include <ostream>

#include "app/iongame.h"
#include "cli/commands.h"
#include "settings/settingspage.h"

namespace karvel::cli {
namespace {

// The models of the detected Deus Ex 2 install, loaded as the window loads them, and
// the page over them.
struct TSettingsSession {
  explicit TSettingsSession(IMessages& messages) : Page(UI, Defaults, User, messages) {}
  std::unique_ptr<TDXUISettings> UI;
  std::unique_ptr<TDXDefaultSettings> Defaults;
  std::unique_ptr<TDXUserSettings> User;
  TSettingsPage Page;
};

// Null, with the profile's message shown, when Deus Ex 2 is not installed; a page that
// cannot be applied is reported as an error, since the models could not be loaded.
std::unique_ptr<TSettingsSession> OpenSettings(IMessages& messages) {
  TDX2Game game(CurrentEnvironment(), messages);
  if (game.InstallPath.empty()) return nullptr;
  auto session = std::make_unique<TSettingsSession>(messages);
  game.CreateSettings(session->UI, session->Defaults, session->User);
  session->Page.ShowSettings();
  if (!session->Page.CanApply()) {
    messages.Error("the settings of Deus Ex 2 could not be loaded");
    return nullptr;
  }
  return session;
}

int Show(TCliContext& context) {
  const auto session = OpenSettings(context.Messages);
  if (!session) return 1;
  for (const auto& [name, value] : session->Page.ControlValues()) {
    context.Out << name << '=' << value << '\n';
  }
  for (const auto& [name, value] : session->Page.FontValues()) {
    context.Out << name << '=' << value << '\n';
  }
  return 0;
}

int Optimal(bool yes, TCliContext& context) {
  // The console answers the confirmation with --yes; without it nothing is written.
  TConsoleMessages messages(context.Out, context.Err, yes);
  const auto session = OpenSettings(messages);
  if (!session) return 1;
  session->Page.OptimalBtnClick();
  return session->Page.ApplyChangesBtnClick() ? 0 : 1;
}

// The files the Settings page writes, whether or not the models could be loaded: a file
// broken by an edit is what a restore is for.
int Restore(bool yes, TCliContext& context) {
  TDX2Game game(CurrentEnvironment(), context.Messages);
  if (game.InstallPath.empty()) return 1;
  return RestoreFiles(
      {game.GetPath(pkUISettings), game.GetPath(pkDefaultSettings), game.GetPath(pkUserSettings)},
      yes, context);
}

}  // namespace

void AddSettingsCommand(CLI::App& app, TCliContext& context) {
  auto* cmd = app.add_subcommand("settings", "Show or tweak the Deus Ex 2 settings");
  cmd->require_subcommand(1);
  auto* show = cmd->add_subcommand("show", "Print every value of the Settings page");
  show->callback([&context] { context.ExitCode = Show(context); });
  auto* optimal =
      cmd->add_subcommand("optimal", "Set the recommended values and write them to the game");
  auto yes = std::make_shared<bool>(false);
  optimal->add_flag("--yes", *yes,
                    "Answer the confirmation with Yes (otherwise nothing is written)");
  optimal->callback([&context, yes] { context.ExitCode = Optimal(*yes, context); });
  auto* restore = cmd->add_subcommand(
      "restore", "Put the backups (.bak) of the three INI files back over them");
  auto restoreYes = std::make_shared<bool>(false);
  restore->add_flag("--yes", *restoreYes,
                    "Answer the confirmation with Yes (otherwise nothing changes)");
  restore->callback([&context, restoreYes] { context.ExitCode = Restore(*restoreYes, context); });
}

}  // namespace karvel::cli
