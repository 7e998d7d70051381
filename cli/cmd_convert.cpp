#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "pixwell/engine.h"
#include "platform/fileinfo.h"
#include "texture/convertdds.h"
#include "texture/textureops.h"

namespace karvel::cli {

namespace {

const std::map<std::string, std::uint32_t>& ConvertFormats() {
  static const std::map<std::string, std::uint32_t> formats{
      {"dxt1", pixwell::D3DFMT_DXT1}, {"dxt2", pixwell::D3DFMT_DXT2},
      {"dxt3", pixwell::D3DFMT_DXT3}, {"dxt4", pixwell::D3DFMT_DXT4},
      {"dxt5", pixwell::D3DFMT_DXT5}, {"argb", pixwell::D3DFMT_A8R8G8B8}};
  return formats;
}

struct TConvertOptions {
  std::string Format = "dxt1";
  std::string OutputDir;  // "": beside each picture
  std::vector<std::string> Pictures;
};

// The DDS name of a picture: beside it, or in outputDir under the same file name.
std::string OutputFor(const std::string& picture, const std::string& outputDir) {
  const std::string beside = DdsNameFor(picture);
  if (outputDir.empty()) return beside;
  const std::string name = std::filesystem::path(beside).filename().string();
  return outputDir.back() == '/' ? outputDir + name : outputDir + '/' + name;
}

// Converts each picture beside itself or into the output folder; 1 when any of them
// was not written.
int RunConvert(const TConvertOptions& options, TCliContext& context) {
  TTextureOps ops(context.Messages);
  pixwell::HRESULT result = pixwell::PW_OK;
  if (ops.CreateDevice(result) != dsOk) return 1;
  const auto found = ConvertFormats().find(options.Format);
  if (found == ConvertFormats().end()) return 2;  // the option's check keeps this out
  const std::uint32_t format = found->second;
  if (!options.OutputDir.empty() && !std::filesystem::is_directory(options.OutputDir)) {
    context.Messages.Error(options.OutputDir + ": no such folder");
    return 1;
  }
  int exitCode = 0;
  std::vector<std::string> written;
  for (const std::string& picture : options.Pictures) {
    // The core is silent about a missing picture; a script needs to hear of it. A FIFO,
    // a device or a dangling link is no picture file either.
    if (!IsRegularFile(picture)) {
      context.Messages.Error(picture + ": file not found");
      exitCode = 1;
      continue;
    }
    const std::string output = OutputFor(picture, options.OutputDir);
    // Two pictures of one name ("a/w.bmp b/w.png -o out") would give one DDS file, the
    // second silently replacing the first.
    if (std::any_of(written.begin(), written.end(),
                    [&output](const std::string& w) { return SameFile(w, output); })) {
      context.Messages.Error(picture + ": " + output + " was written from another picture");
      exitCode = 1;
      continue;
    }
    if (ConvertBmpToDds(ops, picture, output, format)) {
      context.Out << "wrote " << output << '\n';
      written.push_back(output);
    } else {
      // A picture that cannot be loaded has had its message already; other steps are
      // silent in the core, so every failure gets this line.
      context.Messages.Error(picture + ": not converted");
      exitCode = 1;
    }
  }
  return exitCode;
}

}  // namespace

void AddConvertCommand(CLI::App& app, TCliContext& context) {
  auto options = std::make_shared<TConvertOptions>();
  auto* cmd = app.add_subcommand("convert", "Convert pictures to DDS files beside them");
  cmd->add_option("-o,--output-dir", options->OutputDir,
                  "write the DDS files into this folder instead of beside the pictures");
  std::vector<std::string> names;
  for (const auto& [name, format] : ConvertFormats()) names.push_back(name);
  cmd->add_option("--format", options->Format, "dxt1 (default) to dxt5, or argb (32-bit)")
      ->check(CLI::IsMember(names, CLI::ignore_case));
  cmd->add_option("pictures", options->Pictures, "pictures to convert (BMP, DDS, PNG, ...)")
      ->required();
  cmd->callback([options, &context] { context.ExitCode = RunConvert(*options, context); });
}

}  // namespace karvel::cli
