// karvel-cli batch: one batch import run on the installed game, a line per database file
// and per texture; exit status 0 only when every texture was imported.
#include <memory>
#include <ostream>

#include "app/iongame.h"
#include "cli/commands.h"
#include "importexport/batchimport.h"
#include "texture/textureops.h"

namespace karvel::cli {
namespace {

class TConsoleBatchProgress final : public IBatchProgress {
 public:
  explicit TConsoleBatchProgress(std::ostream& out) : FOut(out) {}
  void SetFileCount(int) override {}
  void SetItemCount(int) override {}
  void SetFileText(const std::string& text) override { FOut << text << '\n'; }
  void SetItemText(const std::string&) override {}
  void ItemDone(const std::string& name, bool imported, const std::string& reason) override {
    FOut << "  " << (name.empty() ? "(no name)" : name) << ": "
         << (imported ? "imported" : "failed (" + reason + ")") << '\n';
  }

 private:
  std::ostream& FOut;
};

// The game as the window would find it; --game decides when detection cannot.
std::unique_ptr<TIonGame> ChooseGame(const std::string& wanted, TCliContext& context) {
  TRecorderMessages quiet;  // "not installed" is said below, once, in the command's words
  const TEnvironment& env = CurrentEnvironment();
  auto dx2 = std::make_unique<TDX2Game>(env, quiet);
  auto thief = std::make_unique<TThief3Game>(env, quiet);
  if (wanted == "dx2") return dx2;
  if (wanted == "thief3") return thief;
  const bool haveDx2 = !dx2->InstallPath.empty();
  const bool haveThief = !thief->InstallPath.empty();
  if (haveDx2 && !haveThief) return dx2;
  if (haveThief && !haveDx2) return thief;
  context.Messages.Error(std::string(haveDx2 ? "both games are installed" : "no game was found") +
                         "; choose one with --game dx2 or --game thief3");
  return nullptr;
}

int RunBatch(const std::string& batchFile, const std::string& wanted, TCliContext& context) {
  const std::unique_ptr<TIonGame> game = ChooseGame(wanted, context);
  if (!game) return 1;
  TTextureOps ops(context.Messages);
  pixwell::HRESULT code = 0;
  if (ops.CreateDevice(code) != dsOk) return 1;
  std::ostream& out = context.Out;
  TBatchImport batch(BatchGameOf(*game), WriteBackImport(ops), context.Messages,
                     [&out] { return std::make_unique<TConsoleBatchProgress>(out); });
  const TBatchResult result = batch.ImportBatchFile(batchFile);
  return result.Outcome == boDone && result.AllImported ? 0 : 1;
}

}  // namespace

void AddBatchCommand(CLI::App& app, TCliContext& context) {
  auto* cmd = app.add_subcommand("batch", "Import the textures an XML batch file names");
  struct TOptions {
    std::string BatchFile;
    std::string Game;
  };
  auto options = std::make_shared<TOptions>();  // lives as long as the callback
  cmd->add_option("BATCH", options->BatchFile, "The batch import file (.xml)")->required();
  cmd->add_option("--game", options->Game, "The game, when both or neither is found")
      ->check(CLI::IsMember({"dx2", "thief3"}));
  cmd->callback([&context, options] {
    context.ExitCode = RunBatch(options->BatchFile, options->Game, context);
  });
}

}  // namespace karvel::cli
