// What "Set Optimal" and "Apply Changes" write into the sample game's Default.ini, as one
// batch and as the key-by-key writes it replaces (each a rewrite with its own fsync).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "settings/defaultsettings.h"
#include "settings/inifile.h"
#include "tools/samplegame/contents.h"

namespace {

struct TEdit {
  std::string Section, Key, Value;
};

// The edits of an Apply after "Set Optimal": values, the intro movie pair, the nine menu
// bindings and every font mapping.
std::vector<TEdit> OptimalEdits() {
  std::vector<TEdit> edits = {
      {"D3DDrv.D3DRenderDevice", "VolumetricLightning", "False"},
      {"Flesh", "MouseLagThreshold", "0"},
      {"Flesh", "MaxAnisotropy", "1"},
      {"Flesh", "Overbright", "False"},
      {"WindowManager", "FOV__d", "68"},
      {"Conversations", "RadialBarkDelayTime", "5.0"},
      {"Engine.GameEngine", "CacheSizeMegs", "16"},
      {"PCStartup", "ShortIntroMovies__d", ""},
      {"PCStartup", "ShortIntroMovies__d_bak", "Legal.bik;Studio_Logo.bik;Publisher_Logo.bik"},
      {"BotDominationOverlay", "Gamma", "2.5"},
  };
  for (const auto& b : karvel::kMenuBindings) edits.push_back({b.Section, b.Key, b.Action});
  karvel::TDXDefaultSettings engine("Default.ini");
  engine.ReadFontMappings(
      karvel::ini::ReadSectionValues(karvel::samplegame::DefaultIniText(), "FontMappings"));
  for (int i = 0; i < engine.FontCount(); ++i)
    edits.push_back({"FontMappings", engine.FontAt(i).Name, "Tahoma,0.60,0.80"});
  return edits;
}

// The file of one run, in a folder removed at exit.
struct TBenchFolder {
  std::filesystem::path Folder =
      std::filesystem::temp_directory_path() / ("karvel-bench-" + std::to_string(getpid()));
  TBenchFolder() { std::filesystem::create_directories(Folder); }
  ~TBenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
  }
};

std::string FreshFile() {
  static const TBenchFolder folder;
  const std::string path = (folder.Folder / "Default.ini").string();
  std::ofstream(path, std::ios::binary) << karvel::samplegame::DefaultIniText();
  return path;
}

void KeyByKey(benchmark::State& state) {
  const auto edits = OptimalEdits();
  for (auto _ : state) {
    state.PauseTiming();
    karvel::TIniFile file(FreshFile());
    state.ResumeTiming();
    for (const auto& e : edits)
      benchmark::DoNotOptimize(file.WriteString(e.Section, e.Key, e.Value));
  }
  state.counters["edits"] = static_cast<double>(edits.size());
}

void OneBatch(benchmark::State& state) {
  const auto edits = OptimalEdits();
  for (auto _ : state) {
    state.PauseTiming();
    karvel::TIniFile file(FreshFile());
    state.ResumeTiming();
    karvel::TIniBatch batch;
    for (const auto& e : edits) batch.WriteString(e.Section, e.Key, e.Value);
    benchmark::DoNotOptimize(file.WriteBatch(batch));
  }
  state.counters["edits"] = static_cast<double>(edits.size());
}

BENCHMARK(KeyByKey)->Unit(benchmark::kMillisecond);
BENCHMARK(OneBatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
