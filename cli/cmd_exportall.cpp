// karvel-cli export-all: every texture of a database into a folder, with the batch file
// that imports them back; a line per texture, exit status 0 when every one was written.
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "importexport/exportall.h"

namespace karvel::cli {
namespace {

// Bound by CLI11 to the two positional arguments and --png, and filled in before the callback
// runs.
struct TExportAllCliOptions {
  std::string Database;
  std::string Folder;
  bool Png = false;
};

// Prints one line per item. A failure ends after its reason, so picture names show only for a
// written texture; Reason also says why a written one is not in the batch file.
void PrintItem(std::ostream& out, const TExportAllItem& item) {
  out << (item.Name.empty() ? "(no name)" : item.Name);
  if (!item.Written) {
    out << ": failed (" << item.Reason << ")\n";
    return;
  }
  out << " -> " << item.Picture;
  if (!item.Alpha.empty()) out << ", " << item.Alpha;
  if (!item.InBatch) out << " (not in the batch file: " << item.Reason << ")";
  out << '\n';
}

int RunExportAll(const TExportAllCliOptions& options, TCliContext& context) {
  // The extension is taken after the last dot, or is empty without one. When it maps to no
  // factory, the command stops with status 1 before exporting anything.
  const std::size_t dot = options.Database.rfind('.');
  const TInfoHeaderFactory factory = InfoHeaderFactoryForExtension(
      dot == std::string::npos ? std::string() : options.Database.substr(dot + 1));
  if (!factory) {
    context.Messages.Error(options.Database + ": not a database (.ibd or .ibt)");
    return 1;
  }
  std::ostream& out = context.Out;
  // ExportAllTextures hands each item to the callback, which prints its line to the output stream;
  // errors go through context.Messages instead.
  const TExportAllResult result =
      ExportAllTextures({options.Database, options.Folder, options.Png}, factory, context.Messages,
                        {}, [&out](const TExportAllItem& item) { PrintItem(out, item); });
  // The batch file line appears whenever a path came back, even if some texture failed and the
  // status is 1.
  if (!result.BatchFile.empty()) out << "batch file: " << result.BatchFile << '\n';
  return result.AllWritten() ? 0 : 1;
}

}  // namespace

void AddExportAllCommand(CLI::App& app, TCliContext& context) {
  auto* cmd = app.add_subcommand(
      "export-all", "Write every texture of a database to a folder, with a batch import file");
  auto options = std::make_shared<TExportAllCliOptions>();  // lives as long as the callback
  cmd->add_option("DATABASE", options->Database, "The .ibd or .ibt file")->required();
  cmd->add_option("FOLDER", options->Folder, "Where the pictures and <Database>.xml go")
      ->required();
  cmd->add_flag("--png", options->Png,
                "One RGBA PNG per texture (colour and alpha) instead of two BMP files");
  cmd->callback([&context, options] { context.ExitCode = RunExportAll(*options, context); });
}

}  // namespace karvel::cli
