// karvel-cli: each command registers itself on the CLI11 app and runs on the core with
// the streams it is given, so tests run commands in process.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/messages.h"

namespace karvel::cli {

struct TCliContext {
  std::ostream& Out;
  std::ostream& Err;
  IMessages& Messages;  // errors and warnings to Err, information to Out
  int ExitCode = 0;
};

// Adds a subcommand; its callback sets Context.ExitCode.
using TCommandAdder = void (*)(CLI::App& app, TCliContext& context);

void AddGamesCommand(CLI::App& app, TCliContext& context);
void AddListCommand(CLI::App& app, TCliContext& context);
void AddConvertCommand(CLI::App& app, TCliContext& context);
void AddBatchCommand(CLI::App& app, TCliContext& context);
void AddInfoCommand(CLI::App& app, TCliContext& context);
void AddExportCommand(CLI::App& app, TCliContext& context);
void AddImportCommand(CLI::App& app, TCliContext& context);
void AddSettingsCommand(CLI::App& app, TCliContext& context);
void AddRestoreCommand(CLI::App& app, TCliContext& context);
void AddExportAllCommand(CLI::App& app, TCliContext& context);

// Restores each file from its ".bak" after one confirmation, answered by yes; prints a
// line per file restored. 0 when every file with a backup was restored; 1 when declined,
// when none has a backup, or when one failed.
int RestoreFiles(const std::vector<std::string>& paths, bool yes, TCliContext& context);

// Parses args (without the program name) and runs the chosen command.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace karvel::cli
