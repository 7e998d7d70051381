// A batch of 200 textures into a database of 5,000 entries, next to 200 single imports
// of the same pictures into entries already looked up (what the import dialog does).
// The batch's own cost (parsing, a look-up per item, progress) is the batch run with
// the write-back replaced by nothing; printed as a share of the whole batch (goal: under
// 10 %).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "importexport/batchimport.h"
#include "pixwell/engine.h"
#include "texture/bitmap.h"
#include "texture/textureops.h"
#include "texture/writeback.h"
#include "tools/samplegame/samplegame.h"

namespace {

namespace sg = karvel::samplegame;

// These constants give a spacing of 5000 / 200 = 25 entries per texture.
constexpr int kEntries = 5000;
constexpr int kTextures = 200;
constexpr std::uint32_t kSide =
    128;  // 128 x 128 DXT1: a small texture, so a large share for the batch

class TNoMessages final : public karvel::IMessages {
 public:
  // Drops every message and answers true.
  bool Show(karvel::TMsgKind, const std::string&) override { return true; }
};

// Both bars as the window keeps them, without a window.
class TBarsOnly final : public karvel::IBatchProgress {
 public:
  void SetFileCount(int count) override { FBars.SetFileCount(count); }
  void SetItemCount(int count) override { FBars.SetItemCount(count); }
  void SetFileText(const std::string& text) override { FBars.SetFileText(text); }
  void SetItemText(const std::string& text) override { FBars.SetItemText(text); }

 private:
  karvel::TProgressBars FBars;
};

std::string TextureName(int i) {
  char name[64];
  // Zero-padded to three digits; for example, 7 gives Textures.Bench.Texture007.
  std::snprintf(name, sizeof name, "Textures.Bench.Texture%03d", i);
  return name;
}

// The textures spread evenly through the index, so a look-up walks half of it on average.
class TBenchGame {
 public:
  TBenchGame() {
    std::string pattern = (std::filesystem::temp_directory_path() / "karvel-bench-XXXXXX").string();
    // mkdtemp fills in XXXXXX and creates the folder; without it nothing can be timed, so the run
    // aborts.
    if (!::mkdtemp(pattern.data())) std::abort();
    FDir = pattern + "/";
    std::filesystem::create_directories(FDir + "maps");
    std::filesystem::create_directories(FDir + "mods/pics");
    std::vector<sg::TSampleEntry> entries;
    std::string xml = "<?xml version=\"1.0\"?>\n<dximport>\n<ibdfile name=\"Bench\">\n";
    const int spacing = kEntries / kTextures;
    for (int i = 0; i < kEntries; ++i) {
      // Entry i is a texture when i % 25 == 12, so texture t sits at index 25t + 12: texture 0 at
      // 12 and texture 199 at 4987. The other 4,800 entries are meshes.
      if (i % spacing != spacing / 2) {
        entries.push_back(
            {"Meshes.Bench.Other" + std::to_string(i), sg::BuildOtherPayload(1, "mlb")});
        continue;
      }
      const int t = i / spacing;
      // The database stores noise, while each BMP holds circles made from the same t, so every
      // import writes a picture different from the stored one.
      const sg::TPicture picture = sg::MakePicture(sg::ptNoise, sg::asOpaque, kSide, kSide, t);
      entries.push_back({TextureName(t), sg::BuildTexturePayload(pixwell::D3DFMT_DXT1, picture)});
      const std::string file = "pics/tex" + std::to_string(t) + ".bmp";
      WriteBmp(FDir + "mods/" + file,
               sg::MakePicture(sg::ptCircles, sg::asOpaque, kSide, kSide, t));
      FPictures.push_back(FDir + "mods/" + file);
      // Each resource names a texture and its BMP path relative to mods/.
      xml += "<resource type=\"texture\" name=\"" + TextureName(t) + "\"><imagename>" + file +
             "</imagename></resource>\n";
    }
    xml += "</ibdfile>\n</dximport>\n";
    std::string error;
    // On failure the error is printed and the run aborts, since no benchmark can run without these
    // files.
    if (!sg::WriteDatabase(Database(), sg::kDX2HeaderSize, entries, &error) ||
        !sg::WriteFileBytes(Batch(), xml, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
  ~TBenchGame() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(FDir, ec);
  }
  std::string Database() const { return FDir + "maps/Bench.ibd"; }
  std::string Batch() const { return FDir + "mods/batch.xml"; }
  karvel::TBatchGame Game() const {
    return {FDir + "maps/", "ibd", karvel::InfoHeaderFactoryForExtension("ibd")};
  }
  const std::vector<std::string>& Pictures() const { return FPictures; }

 private:
  static void WriteBmp(const std::string& path, const sg::TPicture& picture) {
    // A 14-byte file header plus a 40-byte info header put the pixels at offset 54, at 4 bytes
    // each. For example, 128 x 128 gives 54 + 65,536 = 65,590 bytes.
    const std::uint32_t w = picture.Width, h = picture.Height, size = 54 + w * h * 4;
    std::string bytes = "BM";
    auto le = [&bytes](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) bytes += static_cast<char>(v >> (8 * i));
    };
    // le appends n bytes little-endian. The fields are file size, reserved, pixel offset, header
    // size, width, height, 1 plane and 32 bits per pixel.
    le(size, 4), le(0, 4), le(54, 4), le(40, 4), le(w, 4), le(h, 4), le(1, 2), le(32, 2);
    // No compression, the pixel byte count, the two resolution fields, then zero palette counts.
    le(0, 4), le(w * h * 4, 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
    // A positive height means rows are stored bottom-up, so y counts down from h - 1 to 0.
    for (std::uint32_t y = h; y-- > 0;) {
      for (std::uint32_t x = 0; x < w; ++x) le(picture.At(x, y), 4);
    }
    std::string error;
    if (!sg::WriteFileBytes(path, bytes, &error)) std::abort();
  }

  std::string FDir;
  std::vector<std::string> FPictures;
};

const TBenchGame& Game() {
  // Built on first call and removed by its destructor at exit.
  static const TBenchGame game;
  return game;
}

karvel::TTextureOps& Ops() {
  static TNoMessages messages;
  // Created once with its device on first call; the run aborts if the device cannot be made.
  static karvel::TTextureOps* ops = [] {
    auto* created = new karvel::TTextureOps(messages);
    pixwell::HRESULT code;
    if (created->CreateDevice(code) != karvel::dsOk) std::abort();
    return created;
  }();
  return *ops;
}

void BM_SingleImports(benchmark::State& state) {
  TNoMessages messages;
  std::vector<std::unique_ptr<karvel::TDXResource>> entries;
  // All look-ups happen before the timed loop, so only the write-backs are measured.
  for (int t = 0; t < kTextures; ++t) {
    entries.push_back(karvel::FindResource(Game().Database(), TextureName(t),
                                           karvel::InfoHeaderFactoryForExtension("ibd"), messages));
    if (!entries.back()) std::abort();
  }
  for (auto _ : state) {
    for (int t = 0; t < kTextures; ++t) {
      const std::string& picture = Game().Pictures()[t];
      if (!karvel::WriteTextureBack(Ops(), Game().Database(), picture,
                                    karvel::AlphaFileName(picture), *entries[t]))
        std::abort();
    }
  }
}

void RunBatch(benchmark::State& state, const karvel::TTextureImport& import) {
  TNoMessages messages;
  for (auto _ : state) {
    // Each iteration builds a new batch, so parsing and look-ups are paid every time. The factory
    // supplies progress bars without a window.
    karvel::TBatchImport batch(Game().Game(), import, messages,
                               [] { return std::make_unique<TBarsOnly>(); });
    const karvel::TBatchResult result = batch.ImportBatchFile(Game().Batch());
    // Aborts unless all 200 textures were imported, so a failing run cannot report a fast time.
    if (!result.AllImported || result.ImportCount != kTextures) std::abort();
  }
}

void BM_BatchImport(benchmark::State& state) { RunBatch(state, karvel::WriteBackImport(Ops())); }

void BM_BatchOwnCost(benchmark::State& state) {
  // The write-back is replaced by a call that just succeeds, so only the batch's own work remains.
  RunBatch(state, [](const std::string&, const std::string&, const std::string&,
                     const karvel::TDXResource&) { return true; });
}

BENCHMARK(BM_SingleImports)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchOwnCost)->Unit(benchmark::kMillisecond);

// Console output as usual; the times of each benchmark kept for the ratios (the median
// when repetitions are asked for, else the single run).
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Only iteration runs and the median aggregate are kept. Both are stored under the function
      // name, so the later entry takes the place of the earlier one.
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
    // An unreported name gives 0, which main reads as not run.
    return it == times.end() ? 0 : it->second;
  }
  std::map<std::string, double> FReal, FCpu;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Game();  // the files and the device are made before any timing starts
  Ops();
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Prints real time first, then CPU time.
  for (const bool cpu : {false, true}) {
    auto time = [&](const char* name) { return cpu ? reporter.Cpu(name) : reporter.Real(name); };
    const double single = time("BM_SingleImports");
    const double batch = time("BM_BatchImport");
    // Skipped when either benchmark did not run, for example when it was filtered out. For
    // example, a batch of 120 ms against singles of 100 ms prints 1.200, and an own cost of 6 ms
    // prints 5.0 %.
    if (single <= 0 || batch <= 0) continue;
    std::printf(
        "%s time: batch / single imports %.3f; the batch's own cost %.1f %% of the batch "
        "(goal: under 10 %%)\n",
        cpu ? "CPU" : "real", batch / single, 100.0 * time("BM_BatchOwnCost") / batch);
  }
  benchmark::Shutdown();
  return 0;
}
