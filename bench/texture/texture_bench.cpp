// A 2048 x 2048 DXT5 entry selected end to end (read, stage both files, build the colour
// bitmap) next to decoding the same payload in memory; the goal is a ratio under 4.
// And a 2048 x 2048 picture pair (colour and alpha BMP) imported into that entry end to
// end next to the codec compressing the same mip chain from memory; the goal is that
// the rest (load, filter, write) takes under half the codec's time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "pixwell/dxt.h"
#include "platform/environment.h"
#include "resdb/database.h"
#include "texture/bitmap.h"
#include "texture/payload.h"
#include "texture/textureops.h"
#include "texture/writeback.h"
#include "tools/samplegame/samplegame.h"

namespace {

namespace sg = karvel::samplegame;

constexpr std::uint32_t kSide = 2048;

class TNoMessages final : public karvel::IMessages {
 public:
  bool Show(karvel::TMsgKind, const std::string&) override { return true; }
};

// A database with one 2048 x 2048 DXT5 entry, and a cache folder of its own.
class TBenchSetup {
 public:
  TBenchSetup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "karvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    FDir = pattern;
    karvel::TEnvironment env = karvel::CurrentEnvironment();
    env.XdgCacheHome = FDir + "/cache";
    karvel::SetCurrentEnvironment(env);
    Database = FDir + "/Bench.ibd";
    Picture = sg::MakePicture(sg::ptBricks, sg::asSoft, kSide, kSide, 3);
    Payload = sg::BuildTexturePayload(pixwell::D3DFMT_DXT5, Picture);
    std::string error;
    if (!sg::WriteDatabase(Database, sg::kDX2HeaderSize, {{"Big", Payload}}, &error)) std::abort();
    TNoMessages messages;
    const auto entry = karvel::FindResource(Database, "Big",
                                            karvel::InfoHeaderFactoryForExtension("ibd"), messages);
    if (!entry) std::abort();
    DataOffset = entry->DataOffset;
    Entry = *entry;
    Colour = FDir + "/big.bmp";
    karvel::TBitmap32 colour(kSide, kSide), alpha(kSide, kSide);
    for (std::uint32_t y = 0; y < kSide; ++y)
      for (std::uint32_t x = 0; x < kSide; ++x) {
        const std::uint32_t texel = Picture.At(x, y);
        std::memcpy(colour.ScanLine(y) + 4 * x, &texel, 4);
        std::memset(alpha.ScanLine(y) + 4 * x, static_cast<int>(texel >> 24), 3);
      }
    if (!colour.SaveToFile(Colour, error) ||
        !alpha.SaveToFile(karvel::AlphaFileName(Colour), error))
      std::abort();
  }
  ~TBenchSetup() {
    karvel::RemoveStagingFiles();
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  std::string FDir, Database;
  sg::TPicture Picture;
  std::vector<std::uint8_t> Payload;
  std::int32_t DataOffset = 0;
  karvel::TDXResource Entry{"", 0};
  std::string Colour;  // with its alpha picture beside it
};

TBenchSetup& Setup() {
  static TBenchSetup setup;
  return setup;
}

// The least a preview must do: decode every level of the walk from memory.
void BM_DecodePayloadInMemory(benchmark::State& state) {
  const auto& payload = Setup().Payload;
  std::vector<std::uint8_t> texels(std::size_t{kSide} * kSide * 4);
  for (auto _ : state) {
    for (const karvel::TPayloadLevel& level : karvel::LevelWalk(16, kSide, kSide)) {
      pixwell::dxt::DecompressLevel(pixwell::D3DFMT_DXT5, payload.data() + 64 + level.Offset,
                                    std::max(1u, level.Width / 4) * 16, level.Width, level.Height,
                                    texels.data(), std::size_t{level.Width} * 4);
    }
    benchmark::DoNotOptimize(texels.data());
  }
}

void BM_SelectEntry(benchmark::State& state) {
  TNoMessages messages;
  karvel::TTextureOps ops(messages);
  pixwell::HRESULT result;
  if (ops.CreateDevice(result) != karvel::dsOk) std::abort();
  for (auto _ : state) {
    std::string previewFile;
    std::unique_ptr<karvel::TBitmap32> bitmap;
    karvel::TPreviewInfo info;
    if (!karvel::LoadPreviewTexture(ops, Setup().Database, Setup().DataOffset, previewFile) ||
        karvel::BuildColourBitmap(ops, previewFile, bitmap, &info) != 1)
      std::abort();
    benchmark::DoNotOptimize(bitmap.get());
  }
}

// The codec's own work for an import: every level of the chain compressed from memory.
void BM_CompressChainInMemory(benchmark::State& state) {
  std::vector<sg::TPicture> chain{Setup().Picture};
  while (chain.back().Width > 1) chain.push_back(sg::HalvePicture(chain.back()));
  std::vector<std::uint8_t> blocks(std::size_t{kSide} * kSide);
  for (auto _ : state) {
    for (const sg::TPicture& level : chain) {
      pixwell::dxt::CompressLevel(pixwell::D3DFMT_DXT5,
                                  reinterpret_cast<const std::uint8_t*>(level.Texels.data()),
                                  std::size_t{level.Width} * 4, level.Width, level.Height,
                                  blocks.data(), std::max(1u, level.Width / 4) * 16);
    }
    benchmark::DoNotOptimize(blocks.data());
  }
}

void BM_ImportEntry(benchmark::State& state) {
  TNoMessages messages;
  karvel::TTextureOps ops(messages);
  pixwell::HRESULT result;
  if (ops.CreateDevice(result) != karvel::dsOk) std::abort();
  const TBenchSetup& setup = Setup();
  // The one-time backup is made before timing: it happens once per database, not per import.
  if (!karvel::WriteTextureBack(ops, setup.Database, setup.Colour,
                                karvel::AlphaFileName(setup.Colour), setup.Entry))
    std::abort();
  for (auto _ : state) {
    if (!karvel::WriteTextureBack(ops, setup.Database, setup.Colour,
                                  karvel::AlphaFileName(setup.Colour), setup.Entry))
      std::abort();
  }
}

BENCHMARK(BM_DecodePayloadInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectEntry)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompressChainInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output as usual; the real time of each benchmark kept for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median)
        FTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    const auto it = FTimes.find(name);
    return it == FTimes.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Setup();  // the fixture is built before any timing
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double decode = reporter.Time("BM_DecodePayloadInMemory");
  if (decode > 0 && reporter.Time("BM_SelectEntry") > 0)
    std::printf("select entry / decode in memory: %.2f (goal: under 4)\n",
                reporter.Time("BM_SelectEntry") / decode);
  const double codec = reporter.Time("BM_CompressChainInMemory");
  if (codec > 0 && reporter.Time("BM_ImportEntry") > 0)
    std::printf("import: rest (load, filter, write) / codec: %.2f (goal: under 0.5)\n",
                (reporter.Time("BM_ImportEntry") - codec) / codec);
  benchmark::Shutdown();
  return 0;
}
