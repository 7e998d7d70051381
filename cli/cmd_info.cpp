// karvel-cli info: stages an entry as a selection does and prints the five information
// lines of the colour view.
#include <memory>
#include <ostream>

#include "cli/commands.h"
#include "cli/entry.h"
#include "texture/bitmap.h"
#include "texture/payload.h"
#include "texture/textureops.h"

namespace karvel::cli {

namespace {

// Filled by CLI11 from the two required positional arguments.
struct TEntryOptions {
  std::string Database;
  std::string Name;
};

int RunInfo(const TEntryOptions& options, TCliContext& context) {
  const std::unique_ptr<TDXResource> entry =
      FindTextureEntry(options.Database, options.Name, false, context);
  if (!entry) return 1;
  TTextureOps ops(context.Messages);
  pixwell::HRESULT result = pixwell::PW_OK;
  // Staging and bitmap building both work through ops, so the device comes first.
  if (ops.CreateDevice(result) != dsOk) return 1;
  std::string previewFile;
  std::unique_ptr<TBitmap32> bitmap;
  TPreviewInfo info;
  // The payload at the entry's DataOffset is staged into previewFile first. If that fails, ||
  // skips BuildColourBitmap, and only a return of exactly 1 counts as success.
  if (!LoadPreviewTexture(ops, options.Database, entry->DataOffset, previewFile) ||
      BuildColourBitmap(ops, previewFile, bitmap, &info) != 1) {
    context.Messages.Error("\"" + entry->Name + "\": the texture could not be read from " +
                           options.Database);
    return 1;
  }
  // Only info, filled by BuildColourBitmap, is printed; the bitmap it builds is dropped when the
  // function returns.
  context.Out << "width: " << info.Width << "\nheight: " << info.Height << "\ndepth: " << info.Depth
              << "\nalpha bits: " << info.AlphaBits << "\nMIP levels: " << info.MipLevels << '\n';
  return 0;
}

}  // namespace

void AddInfoCommand(CLI::App& app, TCliContext& context) {
  auto* cmd = app.add_subcommand("info", "Show a texture's size, depth and mip levels");
  auto options = std::make_shared<TEntryOptions>();  // lives as long as the callback
  cmd->add_option("DATABASE", options->Database, "The .ibd or .ibt file")->required();
  cmd->add_option("NAME", options->Name, "The entry's name (any letter case)")->required();
  cmd->callback([&context, options] { context.ExitCode = RunInfo(*options, context); });
}

}  // namespace karvel::cli
