// karvel-cli export: stages an entry and writes its colour picture and, beside it, its
// alpha picture, as the window's export does (32-bit BMP files), or one RGBA PNG when the
// output name ends in ".png".
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "cli/entry.h"
#include "importexport/exportbmp.h"
#include "texture/bitmap.h"
#include "texture/payload.h"
#include "texture/textureops.h"

namespace karvel::cli {

namespace {

struct TExportOptions {
  std::string Database;
  std::string Name;
  std::string Output;
};

// The colour picture and its alpha picture, or one RGBA PNG for a ".png" name.
bool WritePictures(TTextureOps& ops, const std::string& previewFile, const std::string& output,
                   TCliContext& context) {
  const TExportResult result = ExportPictures(ops, previewFile, output);
  if (result.ColourWritten) context.Out << "wrote " << output << '\n';
  if (result.AlphaWritten) context.Out << "wrote " << AlphaFileName(output) << '\n';
  for (const std::string& error : result.Errors) context.Messages.Error(error);
  return result.Errors.empty();
}

int RunExport(const TExportOptions& options, TCliContext& context) {
  const std::unique_ptr<TDXResource> entry =
      FindTextureEntry(options.Database, options.Name, false, context);
  if (!entry) return 1;
  TTextureOps ops(context.Messages);
  pixwell::HRESULT result = pixwell::PW_OK;
  if (ops.CreateDevice(result) != dsOk) return 1;
  std::string previewFile;
  if (!LoadPreviewTexture(ops, options.Database, entry->DataOffset, previewFile)) {
    context.Messages.Error("\"" + entry->Name + "\": the texture could not be read from " +
                           options.Database);
    return 1;
  }
  return WritePictures(ops, previewFile, options.Output, context) ? 0 : 1;
}

}  // namespace

void AddExportCommand(CLI::App& app, TCliContext& context) {
  auto* cmd = app.add_subcommand(
      "export", "Write a texture to a colour and an alpha BMP file, or one RGBA PNG file");
  auto options = std::make_shared<TExportOptions>();  // lives as long as the callback
  cmd->add_option("DATABASE", options->Database, "The .ibd or .ibt file")->required();
  cmd->add_option("NAME", options->Name, "The entry's name (any letter case)")->required();
  cmd->add_option(
         "OUTPUT", options->Output,
         "The colour picture; the alpha picture is named like wall_alpha.bmp (none for .png)")
      ->required();
  cmd->callback([&context, options] { context.ExitCode = RunExport(*options, context); });
}

}  // namespace karvel::cli
