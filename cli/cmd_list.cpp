// karvel-cli list: the entries of one database, NAME<TAB>TYPE, in file order.
#include <memory>
#include <ostream>

#include "browser/resourcelist.h"
#include "cli/commands.h"
#include "platform/paths.h"
#include "resdb/database.h"

namespace karvel::cli {
namespace {

int ListDatabase(const std::string& path, bool all, TCliContext& context) {
  // The extension follows the last dot only when that dot lies after the last '/': "maps/Menu.ibd"
  // gives "ibd", while "old.v1/Menu" gives an empty one.
  const std::size_t dot = path.find_last_of('.');
  const std::size_t slash = path.find_last_of('/');
  const std::string ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? ""
                                                                                : path.substr(dot + 1);
  const TInfoHeaderFactory factory = InfoHeaderFactoryForExtension(ext);
  // The extension is checked before the file's existence, so a wrong extension is reported even
  // for a missing file.
  if (!factory) {
    context.Messages.Error(path + ": not a resource database (the extension must be ibd or ibt)");
    return 1;
  }
  if (!FileExists(path)) {
    context.Messages.Error(path + ": file not found");
    return 1;
  }
  TResourceList resources;
  // A failed index load returns 1 and prints no entries.
  if (!LoadResourceIndex(path, factory, resources, context.Messages)) return 1;
  // Without --all the filter is rfTextures; --all passes rfShowAll, and IsVisible judges each
  // entry against it.
  const int filter = all ? rfShowAll : rfTextures;
  for (const auto& entry : resources) {
    if (IsVisible(*entry, filter)) {
      context.Out << entry->Name << '\t' << ResourceTypeText(*entry) << '\n';
    }
  }
  return 0;
}

}  // namespace

void AddListCommand(CLI::App& app, TCliContext& context) {
  auto* cmd = app.add_subcommand("list", "List the textures of a resource database");
  // Local to the registration; the shared pointer keeps it alive for the callback and for the
  // option bindings, which point into it.
  struct TOptions {
    std::string Database;
    bool All = false;
  };
  auto options = std::make_shared<TOptions>();  // lives as long as the callback
  cmd->add_option("DATABASE", options->Database, "The .ibd (Deus Ex 2) or .ibt (Thief 3) file")
      ->required();
  cmd->add_flag("--all", options->All, "List every entry, not only the textures");
  cmd->callback([&context, options] {
    context.ExitCode = ListDatabase(options->Database, options->All, context);
  });
}

}  // namespace karvel::cli
