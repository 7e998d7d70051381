// karvel-cli restore: puts a database's one-time backup back over it. Scripts cannot be
// asked, so the confirmation is answered by --yes; without it nothing changes.
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "platform/restore.h"

namespace karvel::cli {

int RestoreFiles(const std::vector<std::string>& paths, bool yes, TCliContext& context) {
  TConsoleMessages messages(context.Out, context.Err, yes);
  std::vector<std::pair<std::string, std::string>> restored;
  const TRestoreOutcome outcome = RestoreOriginals(paths, messages, &restored);
  if (outcome == roDeclined) messages.Error("nothing restored: run again with --yes to confirm");
  for (const auto& [path, backup] : restored) {
    context.Out << "restored " << path << " from " << backup << '\n';
  }
  return outcome == roRestored ? 0 : 1;
}

void AddRestoreCommand(CLI::App& app, TCliContext& context) {
  auto* cmd = app.add_subcommand("restore", "Put the backup DATABASE.bak back over the database");
  auto database = std::make_shared<std::string>();
  auto yes = std::make_shared<bool>(false);
  cmd->add_option("DATABASE", *database, "The .ibd (Deus Ex 2) or .ibt (Thief 3) file")->required();
  cmd->add_flag("--yes", *yes, "Answer the confirmation with Yes (otherwise nothing changes)");
  cmd->callback(
      [&context, database, yes] { context.ExitCode = RestoreFiles({*database}, *yes, context); });
}

}  // namespace karvel::cli
