// karvel-cli import: writes a picture (and its alpha picture beside it) back into a
// texture entry, as the window's single import does.
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "cli/entry.h"
#include "platform/paths.h"
#include "texture/bitmap.h"
#include "texture/textureops.h"
#include "texture/writeback.h"

namespace karvel::cli {

namespace {

// Filled by CLI11 from the three required positional arguments before RunImport runs.
struct TImportOptions {
  std::string Database;
  std::string Name;
  std::string Picture;
};

int RunImport(const TImportOptions& options, TCliContext& context) {
  // allowRaw is true, so raw entries (kind 6) are accepted besides DXT1 to DXT5; a null result has
  // already been reported.
  const std::unique_ptr<TDXResource> entry =
      FindTextureEntry(options.Database, options.Name, true, context);
  if (!entry) return 1;
  // The picture is checked only after the entry is found, so a wrong name or database is reported
  // first.
  if (!FileExists(options.Picture)) {
    context.Messages.Error(options.Picture + ": file not found");
    return 1;
  }
  TTextureOps ops(context.Messages);
  pixwell::HRESULT result = pixwell::PW_OK;
  // The device must exist before WriteTextureBack can use ops; a failure here returns 1 with no
  // message of this function's own.
  if (ops.CreateDevice(result) != dsOk) return 1;
  // The alpha picture's path is derived from the picture's by AlphaFileName, and the write-back's
  // result alone decides the status.
  if (!WriteTextureBack(ops, options.Database, options.Picture, AlphaFileName(options.Picture),
                        *entry)) {
    context.Messages.Error("\"" + entry->Name + "\" was not imported into " + options.Database);
    return 1;
  }
  context.Out << "imported " << options.Picture << " into " << entry->Name << '\n';
  return 0;
}

}  // namespace

void AddImportCommand(CLI::App& app, TCliContext& context) {
  auto* cmd = app.add_subcommand("import", "Write a picture back into a texture entry");
  auto options = std::make_shared<TImportOptions>();  // lives as long as the callback
  cmd->add_option("DATABASE", options->Database, "The .ibd or .ibt file")->required();
  cmd->add_option("NAME", options->Name, "The entry's name (any letter case)")->required();
  cmd->add_option("PICTURE", options->Picture,
                  "The picture; its alpha picture is found as wall_alpha.bmp beside it")
      ->required();
  cmd->callback([&context, options] { context.ExitCode = RunImport(*options, context); });
}

}  // namespace karvel::cli
