// Listing a database of 20,000 entries: LoadResourceIndex next to the least any lister
// must do (one sequential read of the index, one 5-byte positioned read per entry).
// Prints the ratio of the two; the goal is under 2.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "pixwell/engine.h"
#include "resdb/database.h"
#include "tools/samplegame/samplegame.h"

namespace {

namespace sg = karvel::samplegame;

constexpr int kEntries = 20000;
constexpr std::size_t kHeaderSize = sg::kDX2HeaderSize;
// Payloads 16 KiB apart with holes between them, so each positioned read lands on its
// own page as in a real database, without writing hundreds of megabytes.
constexpr std::uint64_t kPayloadStride = 16384;

class TBenchDatabase {
 public:
  TBenchDatabase() {
    std::string pattern = (std::filesystem::temp_directory_path() / "karvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    FDir = pattern;
    FPath = FDir + "/Bench.ibd";
    std::vector<sg::TSampleEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "Textures.Bench.Entry%05d", i);
      entries.push_back({name, sg::BuildOtherPayload(pixwell::D3DFMT_DXT1, std::string(59, 'x'))});
    }
    std::string error;
    if (!sg::WriteDatabase(FPath, sg::TDatabaseLayout{kHeaderSize, kPayloadStride}, entries,
                           &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
  ~TBenchDatabase() {
    std::error_code ec;
    std::filesystem::remove_all(FDir, ec);
  }
  const std::string& Path() const { return FPath; }

 private:
  std::string FDir, FPath;
};

const TBenchDatabase& Database() {
  static const TBenchDatabase db;
  return db;
}

class TNoMessages final : public karvel::IMessages {
 public:
  bool Show(karvel::TMsgKind, const std::string&) override { return true; }
};

void BM_LoadResourceIndex(benchmark::State& state) {
  const auto factory = karvel::InfoHeaderFactoryForExtension("ibd");
  TNoMessages messages;
  for (auto _ : state) {
    karvel::TResourceList list;
    if (!karvel::LoadResourceIndex(Database().Path(), factory, list, messages)) std::abort();
    benchmark::DoNotOptimize(list.data());
    if (list.size() != kEntries) std::abort();
  }
}

std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// No per-entry objects, no names, no checks: the reads alone.
void BM_BaselineReads(benchmark::State& state) {
  std::vector<std::uint8_t> index(48 + kEntries * kHeaderSize);
  for (auto _ : state) {
    const int fd = ::open(Database().Path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::read(fd, index.data(), index.size()) != static_cast<ssize_t>(index.size())) {
      std::abort();
    }
    std::uint32_t sum = 0;
    for (int i = 0; i < kEntries; ++i) {
      std::uint8_t head[5];
      const std::uint32_t offset = U32(index.data() + 48 + i * kHeaderSize + 4);
      if (::pread(fd, head, sizeof head, offset) != 5) std::abort();
      sum += U32(head + 1);
    }
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_BaselineReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadResourceIndex)->Unit(benchmark::kMillisecond);

// Console output as usual; the times of each benchmark kept for the ratio (the median
// when repetitions are asked for, else the single run).
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  struct TTimes {
    double Real = 0, Cpu = 0;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) {
        FTimes[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  TTimes Times(const std::string& name) const {
    const auto it = FTimes.find(name);
    return it == FTimes.end() ? TTimes{} : it->second;
  }

 private:
  std::map<std::string, TTimes> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto load = reporter.Times("BM_LoadResourceIndex");
  const auto base = reporter.Times("BM_BaselineReads");
  if (base.Real > 0 && base.Cpu > 0) {
    std::printf("LoadResourceIndex / baseline: real time %.2f, CPU time %.2f (goal: under 2)\n",
                load.Real / base.Real, load.Cpu / base.Cpu);
  }
  benchmark::Shutdown();
  return 0;
}
