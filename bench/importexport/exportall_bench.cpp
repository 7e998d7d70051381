// Export of all 500 textures of a database next to 500 single exports of the same
// textures through the same core (stage the entry, write its picture pair), entries
// already known as the window's list knows them. What export-all adds on top (reading the
// index, naming, progress, the batch file) is the difference, printed as a share of the
// single exports (goal: under 10 %). The files are written with fsync on both sides; run
// with TMPDIR on a RAM disk to see the work rather than the disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "importexport/exportall.h"
#include "importexport/exportbmp.h"
#include "platform/environment.h"
#include "texture/payload.h"
#include "texture/textureops.h"
#include "tools/samplegame/samplegame.h"

namespace {

namespace sg = karvel::samplegame;

constexpr int kTextures = 500;
constexpr std::uint32_t kSide = 64;  // small textures: a large share for export-all's own work

class TNoMessages final : public karvel::IMessages {
 public:
  bool Show(karvel::TMsgKind, const std::string&) override { return true; }
};

class TBarsOnly final : public karvel::IBatchProgress {
 public:
  void SetFileCount(int count) override { FBars.SetFileCount(count); }
  void SetItemCount(int count) override { FBars.SetItemCount(count); }
  void SetFileText(const std::string& text) override { FBars.SetFileText(text); }
  void SetItemText(const std::string& text) override { FBars.SetItemText(text); }

 private:
  karvel::TProgressBars FBars;
};

// Half DXT1, half DXT5, a few entries of other kinds between them.
class TBenchDatabase {
 public:
  TBenchDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "karvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    FDir = pattern + "/";
    karvel::TEnvironment env = karvel::CurrentEnvironment();
    env.XdgCacheHome = FDir + "cache";  // the staging files
    karvel::SetCurrentEnvironment(env);
    std::vector<sg::TSampleEntry> entries;
    for (int t = 0; t < kTextures; ++t) {
      if (t % 10 == 0)
        entries.push_back({"Meshes.Other" + std::to_string(t), sg::BuildOtherPayload(1, "mlb")});
      const bool dxt5 = t % 2 == 1;
      const sg::TPicture picture =
          sg::MakePicture(sg::ptNoise, dxt5 ? sg::asSoft : sg::asOpaque, kSide, kSide, t);
      entries.push_back(
          {"Textures.Bench.Texture" + std::to_string(t),
           sg::BuildTexturePayload(dxt5 ? pixwell::D3DFMT_DXT5 : pixwell::D3DFMT_DXT1, picture)});
    }
    std::string error;
    if (!sg::WriteDatabase(Database(), sg::kDX2HeaderSize, entries, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    TNoMessages quiet;
    karvel::LoadResourceIndex(Database(), karvel::InfoHeaderFactoryForExtension("ibd"), FEntries,
                              quiet);
  }
  ~TBenchDatabase() {
    karvel::RemoveStagingFiles();
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  std::string Database() const { return FDir + "Bench.ibd"; }
  std::string Folder(const char* name) const { return FDir + name + "/"; }
  const karvel::TResourceList& Entries() const { return FEntries; }

 private:
  std::string FDir;
  karvel::TResourceList FEntries;
};

const TBenchDatabase& Bench() {
  static const TBenchDatabase bench;
  return bench;
}

void BM_SingleExports(benchmark::State& state) {
  TNoMessages messages;
  karvel::TTextureOps ops(messages);
  pixwell::HRESULT code;
  if (ops.CreateDevice(code) != karvel::dsOk) std::abort();
  const std::string folder = Bench().Folder("single");
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    int written = 0;
    for (const auto& entry : Bench().Entries()) {
      if (!karvel::IsTextureKind(entry->Kind)) continue;
      std::string previewFile;
      if (!karvel::LoadPreviewTexture(ops, Bench().Database(), entry->DataOffset, previewFile))
        std::abort();
      const std::string file = folder + "t" + std::to_string(written++) + ".bmp";
      if (!karvel::ExportBitmapPair(ops, previewFile, file).AlphaWritten) std::abort();
    }
    if (written != kTextures) std::abort();
  }
}

void BM_ExportAll(benchmark::State& state) {
  TNoMessages messages;
  for (auto _ : state) {
    const karvel::TExportAllResult result =
        karvel::ExportAllTextures({Bench().Database(), Bench().Folder("all"), false},
                                  karvel::InfoHeaderFactoryForExtension("ibd"), messages,
                                  [] { return std::make_unique<TBarsOnly>(); });
    if (!result.AllWritten() || result.Items.size() != kTextures || result.BatchFile.empty())
      std::abort();
  }
}

// What export-all does beside the texture work, alone: the index read, a name and a
// progress step per texture, the batch file built and written. Steadier than the
// difference of the two above on a busy machine.
void BM_ExportAllOwnParts(benchmark::State& state) {
  TNoMessages messages;
  const std::string folder = Bench().Folder("parts");
  std::filesystem::create_directories(folder);
  for (auto _ : state) {
    karvel::TResourceList entries;
    karvel::LoadResourceIndex(Bench().Database(), karvel::InfoHeaderFactoryForExtension("ibd"),
                              entries, messages);
    karvel::TPictureNamer namer;
    TBarsOnly progress;
    progress.SetFileCount(1);
    progress.SetItemCount(kTextures);
    std::vector<karvel::TExportAllItem> items;
    for (const auto& entry : entries) {
      if (!karvel::IsTextureKind(entry->Kind)) continue;
      karvel::TExportAllItem& item = items.emplace_back();
      item.Name = entry->Name;
      item.Picture = namer.Next(entry->Name, "bmp");
      item.InBatch = item.Written = true;
      progress.SetItemText(item.Name);
    }
    const std::string xml = karvel::BatchXmlOf("Bench", items);
    std::string error;
    if (items.size() != kTextures || !sg::WriteFileBytes(folder + "Bench.xml", xml, &error))
      std::abort();
  }
}

BENCHMARK(BM_SingleExports)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAllOwnParts)->Unit(benchmark::kMillisecond);

// Console output as usual; the median (or the single run) of each kept for the ratio.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        FReal[run.run_name.function_name] = run.GetAdjustedRealTime();
        FCpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Real(const std::string& name) const { return Find(FReal, name); }
  double Cpu(const std::string& name) const { return Find(FCpu, name); }

 private:
  static double Find(const std::map<std::string, double>& times, const std::string& name) {
    const auto it = times.find(name);
    return it == times.end() ? 0 : it->second;
  }
  std::map<std::string, double> FReal, FCpu;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Bench();  // built before any timing
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Wall time counts the disk; processor time is steadier on a busy machine.
  const struct {
    const char* What;
    double Singles, All;
  } ratios[] = {
      {"real", reporter.Real("BM_SingleExports"), reporter.Real("BM_ExportAll")},
      {"cpu", reporter.Cpu("BM_SingleExports"), reporter.Cpu("BM_ExportAll")},
  };
  const double parts = reporter.Real("BM_ExportAllOwnParts");
  if (parts > 0 && ratios[0].Singles > 0)
    std::printf("export-all's own parts alone: %.2f %% of 500 single exports (real time)\n",
                parts / ratios[0].Singles * 100.0);
  for (const auto& r : ratios) {
    if (r.Singles <= 0 || r.All <= 0) continue;
    std::printf(
        "%s: export-all / 500 single exports %.3f; export-all's own cost %.1f %% "
        "(goal < 10 %%)\n",
        r.What, r.All / r.Singles, (r.All - r.Singles) / r.Singles * 100.0);
  }
  benchmark::Shutdown();
  return 0;
}
