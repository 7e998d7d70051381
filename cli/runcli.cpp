/*
 * Builds the CLI11 app with every command registered on one shared context and parses the
 * arguments. It returns the chosen command's ExitCode, or 2 for a failed parse.
 */
#include <ostream>

#include "app/iongame.h"
#include "cli/commands.h"

namespace karvel::cli {

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  TConsoleMessages messages(out, err);
  TCliContext context{out, err, messages};
  // The console messages become the default for the run and are unset before returning, since they
  // live only in this function.
  SetDefaultMessages(&messages);
  CLI::App app{"karvel-cli: texture import and export for Deus Ex 2 and Thief 3", "karvel-cli"};
  app.set_version_flag("--version", "karvel-cli " KARVEL_VERSION);
  app.require_subcommand(1);
  for (TCommandAdder add : {&AddGamesCommand, &AddListCommand, &AddConvertCommand, &AddInfoCommand,
                              &AddExportCommand, &AddImportCommand}) {
    add(app, context);
  }
  AddBatchCommand(app, context);
  AddSettingsCommand(app, context);
  AddRestoreCommand(app, context);
  AddExportAllCommand(app, context);
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them reversed
  int code = 0;
  try {
    app.parse(reversed);
    code = context.ExitCode;
  } catch (const CLI::ParseError& e) {
    code = app.exit(e, out, err);
    // Help and version give 0 through app.exit; other parse errors become 2, distinct from a
    // command's own 1.
    if (code != 0) code = 2;
  }
  SetDefaultMessages(nullptr);
  return code;
}

}  // namespace karvel::cli
