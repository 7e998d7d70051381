// DXT encoder bench. Encodes a corpus of real textures with Pixwell, libsquish and stb_dxt
// in one run, decodes every result with Pixwell's decoder and prints quality, speed
// (single thread) and round trip per codec.
//
// Usage: dxt_bench [--corpus LIST] [--root DIR] [--only NAME] [--per-image] [--flat-only]
#include <stb/stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench_codecs.h"

namespace dxtbench {
namespace {

using TBlock = std::array<TRgba, 16>;

// One corpus texture cut into 4 x 4 blocks in row-major block order. HasAlpha is set when any
// loaded texel has alpha other than 255.
struct TImage {
  std::string Name;
  int Width = 0, Height = 0;
  bool HasAlpha = false;
  std::vector<TBlock> Blocks;
};

struct TArgs {
  // The list names files relative to Root, one per line.
  std::string Corpus = DXT_BENCH_CORPUS_LIST;
  std::string Root = "/usr/share/games/neverball";
  std::string Only;
  bool PerImage = false;
  bool FlatOnly = false;  // the blocks of one colour, without the corpus
};

bool LoadImage(const std::string& path, const std::string& name, TImage& image) {
  int w = 0, h = 0, channels = 0;
  // Asking stb_image for 4 channels yields RGBA8 whatever the file holds; null means the file
  // could not be read.
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!px) return false;
  image.Name = name;
  image.Width = w;
  image.Height = h;
  // Ceiling division covers partial edge blocks, and the clamp below repeats the last column and
  // row into them. For example, a 10 x 6 image gives 3 x 2 blocks, and texel x = min(8 + 3, 9) =
  // 9.
  for (int by = 0; by < (h + 3) / 4; ++by) {
    for (int bx = 0; bx < (w + 3) / 4; ++bx) {
      TBlock b;
      for (int i = 0; i < 16; ++i) {
        const int x = std::min(bx * 4 + i % 4, w - 1), y = std::min(by * 4 + i / 4, h - 1);
        // The size_t cast keeps y * w from overflowing int on large images.
        const unsigned char* p = px + 4 * (static_cast<std::size_t>(y) * w + x);
        b[i] = {p[0], p[1], p[2], p[3]};
        image.HasAlpha |= p[3] != 255;
      }
      image.Blocks.push_back(b);
    }
  }
  stbi_image_free(px);
  return true;
}

std::vector<TImage> LoadCorpus(const TArgs& args) {
  std::vector<TImage> images;
  // A missing list file simply yields no lines, so main reports an empty corpus.
  std::ifstream list(args.Corpus);
  std::string line;
  while (std::getline(list, line)) {
    // Blank lines and '#' comments are skipped. An unreadable image is reported and left out
    // rather than ending the run.
    if (line.empty() || line[0] == '#') continue;
    TImage image;
    if (LoadImage(args.Root + "/" + line, line, image)) {
      images.push_back(std::move(image));
    } else {
      std::fprintf(stderr, "dxt_bench: cannot read %s/%s\n", args.Root.c_str(), line.c_str());
    }
  }
  return images;
}

// Squared error sums and counts; PSNR is taken of the mean MSE over the whole corpus.
struct TError {
  // Count is per channel sample, not per texel.
  double Sum = 0;
  double Count = 0;
  void Add(int a, int b) {
    Sum += double(a - b) * (a - b);
    Count += 1;
  }
  double Psnr() const {
    if (Count == 0) return 0;
    const double mse = Sum / Count;
    // No samples gives 0. Zero error would make the log infinite, so 99.99 dB marks an exact
    // match. For example, mse 6.5 gives 10 * log10(65025 / 6.5) ≈ 40.0 dB.
    return mse <= 0 ? 99.99 : 10.0 * std::log10(255.0 * 255.0 / mse);
  }
};

struct TResult {
  // Suffix 1 is opaque DXT1, 5 is DXT5 and 1a is DXT1 with punch-through. Blocks is counted only
  // in RunDxt5 but divides both round-trip rates, because RunDxt1 sees the same block count.
  TError Rgb1, Rgb5, Alpha5, Rgb1a;
  double WrongAlpha = 0, AlphaTexels = 0;
  double Texels1 = 0, Seconds1 = 0, Texels5 = 0, Seconds5 = 0;
  double Blocks = 0, SameBytes1 = 0, SameTexels1 = 0, SameBytes5 = 0, SameTexels5 = 0;
};

// CPU time of this thread: the machine may be shared, and one thread is what is compared.
double Now() {
  timespec t{};
  // CLOCK_THREAD_CPUTIME_ID is POSIX. It counts CPU time of the calling thread only.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

TBlock Opaque(const TBlock& b) {
  TBlock o = b;
  // Forces every texel opaque, so the plain DXT1 figures never involve the transparent entry.
  for (TRgba& t : o) t.a = 255;
  return o;
}

// Encodes all blocks; returns the single-thread time of the fastest of a few passes (one
// pass for slow codecs, whose time is long enough to measure).
double EncodeAll(const TCodec& codec, const std::vector<TBlock>& blocks, bool dxt1, bool hasAlpha,
                 std::vector<std::uint8_t>& out) {
  const std::size_t bytes = dxt1 ? 8 : 16;
  out.resize(blocks.size() * bytes);
  // The first pass always runs. Further passes run until 0.3 s of CPU time is spent, at most 20,
  // and the fastest is kept. For example, 0.05 s passes run about six times.
  double best = 1e30, spent = 0;
  for (int pass = 0; pass < 20 && (pass == 0 || spent < 0.3); ++pass) {
    const double start = Now();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      codec.Encode(blocks[i].data(), &out[i * bytes], dxt1, hasAlpha);
    }
    const double t = Now() - start;
    best = std::min(best, t);
    spent += t;
    // Slow codecs stop after one pass.
    if (codec.Slow) break;
  }
  return best;
}

// Decode, re-encode with the same codec, decode again: counts identical bytes and texels.
void RoundTrip(const TCodec& codec, const std::uint8_t* block, bool dxt1, double& sameBytes,
               double& sameTexels) {
  const std::uint32_t format = dxt1 ? pixwell::D3DFMT_DXT1 : pixwell::D3DFMT_DXT5;
  const std::size_t bytes = dxt1 ? 8 : 16;
  TRgba first[16], second[16];
  std::uint8_t again[16];
  pixwell::dxt::DecodeBlock(format, block, first);
  // The re-encode takes the opaque path (hasAlpha false). again holds 16 bytes, so it fits either
  // format.
  codec.Encode(first, again, dxt1, false);
  pixwell::dxt::DecodeBlock(format, again, second);
  // The comparison results are bools that add as 0 or 1.
  sameBytes += std::memcmp(block, again, bytes) == 0;
  sameTexels += std::memcmp(first, second, sizeof first) == 0;
}

void RunDxt1(const TCodec& codec, const TImage& image, TResult& r) {
  std::vector<TBlock> blocks;
  // Blocks are made opaque before timing, so the timed loop does nothing but encode.
  for (const TBlock& b : image.Blocks) blocks.push_back(Opaque(b));
  std::vector<std::uint8_t> out;
  r.Seconds1 += EncodeAll(codec, blocks, true, false, out);
  // Texels include the padding of edge blocks, so Mpix/s is per block texel.
  r.Texels1 += 16.0 * static_cast<double>(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    TRgba d[16];
    pixwell::dxt::DecodeBlock(pixwell::D3DFMT_DXT1, &out[i * 8], d);
    for (int t = 0; t < 16; ++t) {
      r.Rgb1.Add(d[t].r, blocks[i][t].r);
      r.Rgb1.Add(d[t].g, blocks[i][t].g);
      r.Rgb1.Add(d[t].b, blocks[i][t].b);
    }
    // RoundTrip runs after EncodeAll has returned, so it is never timed.
    RoundTrip(codec, &out[i * 8], true, r.SameBytes1, r.SameTexels1);
  }
}

void RunDxt5(const TCodec& codec, const TImage& image, TResult& r) {
  std::vector<std::uint8_t> out;
  // DXT5 keeps the source alpha, with hasAlpha true.
  r.Seconds5 += EncodeAll(codec, image.Blocks, false, true, out);
  r.Texels5 += 16.0 * static_cast<double>(image.Blocks.size());
  r.Blocks += static_cast<double>(image.Blocks.size());
  for (std::size_t i = 0; i < image.Blocks.size(); ++i) {
    TRgba d[16];
    pixwell::dxt::DecodeBlock(pixwell::D3DFMT_DXT5, &out[i * 16], d);
    for (int t = 0; t < 16; ++t) {
      const TRgba& s = image.Blocks[i][t];
      r.Rgb5.Add(d[t].r, s.r);
      r.Rgb5.Add(d[t].g, s.g);
      r.Rgb5.Add(d[t].b, s.b);
      r.Alpha5.Add(d[t].a, s.a);
    }
    RoundTrip(codec, &out[i * 16], false, r.SameBytes5, r.SameTexels5);
  }
}

void RunDxt1Alpha(const TCodec& codec, const TImage& image, TResult& r) {
  // Only textures with alpha feed the DXT1a columns; they are encoded once and not timed.
  if (!image.HasAlpha) return;
  std::vector<std::uint8_t> out(image.Blocks.size() * 8);
  for (std::size_t i = 0; i < image.Blocks.size(); ++i) {
    codec.Encode(image.Blocks[i].data(), &out[i * 8], true, true);
    TRgba d[16];
    pixwell::dxt::DecodeBlock(pixwell::D3DFMT_DXT1, &out[i * 8], d);
    for (int t = 0; t < 16; ++t) {
      const TRgba& s = image.Blocks[i][t];
      // A texel is wrong when source and decoded alpha fall on different sides of 128; for
      // example, source 100 decoded as 255. RGB error is then scored only on opaque source texels.
      r.WrongAlpha += (s.a < 128) != (d[t].a < 128);
      r.AlphaTexels += 1;
      if (s.a < 128) continue;
      r.Rgb1a.Add(d[t].r, s.r);
      r.Rgb1a.Add(d[t].g, s.g);
      r.Rgb1a.Add(d[t].b, s.b);
    }
  }
}

void PrintHeader() {
  std::printf("%-22s %7s %7s %7s %7s %8s %8s %8s %8s %8s %8s %8s\n", "codec", "DXT1", "DXT5",
              "DXT5 a", "DXT1a", "1a wrong", "DXT1", "DXT5", "RT1 byte", "RT1 tex", "RT5 byte",
              "RT5 tex");
  std::printf("%-22s %7s %7s %7s %7s %8s %8s %8s %8s %8s %8s %8s\n", "", "RGB dB", "RGB dB", "dB",
              "RGB dB", "alpha %", "Mpix/s", "Mpix/s", "same %", "same %", "same %", "same %");
}

void PrintRow(const TCodec& codec, const TResult& r) {
  char wrong[32];
  // Codecs without a transparent entry print n/a*, which the footnote in main explains.
  if (codec.PunchThrough) {
    std::snprintf(wrong, sizeof wrong, "%.4f", 100.0 * r.WrongAlpha / r.AlphaTexels);
  } else {
    std::snprintf(wrong, sizeof wrong, "n/a*");
  }
  std::printf("%-22s %7.3f %7.3f %7.3f %7.3f %8s %8.2f %8.2f %8.3f %8.3f %8.3f %8.3f\n",
              codec.Name.c_str(), r.Rgb1.Psnr(), r.Rgb5.Psnr(), r.Alpha5.Psnr(), r.Rgb1a.Psnr(),
              wrong, r.Texels1 / r.Seconds1 / 1e6, r.Texels5 / r.Seconds5 / 1e6,
              100.0 * r.SameBytes1 / r.Blocks, 100.0 * r.SameTexels1 / r.Blocks,
              100.0 * r.SameBytes5 / r.Blocks, 100.0 * r.SameTexels5 / r.Blocks);
  std::fflush(stdout);
}

TArgs ParseArgs(int argc, char** argv) {
  TArgs args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    // A flag that needs a value but comes last falls to the usage branch, as does any unknown
    // word; both exit with code 2.
    if (a == "--corpus" && more) {
      args.Corpus = argv[++i];
    } else if (a == "--root" && more) {
      args.Root = argv[++i];
    } else if (a == "--only" && more) {
      args.Only = argv[++i];
    } else if (a == "--per-image") {
      args.PerImage = true;
    } else if (a == "--flat-only") {
      args.FlatOnly = true;
    } else {
      std::fprintf(stderr,
                   "usage: dxt_bench [--corpus LIST] [--root DIR] [--only NAME] "
                   "[--per-image] [--flat-only]\n");
      std::exit(2);
    }
  }
  return args;
}

}  // namespace
}  // namespace dxtbench

int main(int argc, char** argv) {
  using namespace dxtbench;
  const TArgs args = ParseArgs(argc, argv);
  // The flat bench needs no corpus and runs first; --only filters it too.
  RunFlatBench(AllCodecs(), args.Only);
  if (args.FlatOnly) return 0;
  const std::vector<TImage> images = LoadCorpus(args);
  if (images.empty()) {
    std::fprintf(stderr, "dxt_bench: empty corpus (run bench/dxt/fetch-corpus.sh)\n");
    return 1;
  }
  double texels = 0;
  int withAlpha = 0;
  for (const TImage& i : images) {
    texels += 16.0 * static_cast<double>(i.Blocks.size());
    // The bool adds 0 or 1.
    withAlpha += i.HasAlpha;
  }
  std::printf("corpus: %zu textures (%d with alpha), %.2f Mpix, %s\n", images.size(), withAlpha,
              texels / 1e6, args.Root.c_str());
  PrintHeader();
  for (const TCodec& codec : AllCodecs()) {
    // --only is a substring match; for example, "squish" selects all three squish codecs.
    if (!args.Only.empty() && codec.Name.find(args.Only) == std::string::npos) continue;
    TResult total;
    for (const TImage& image : images) {
      // A fresh result per image lets --per-image print that image alone.
      TResult r;
      RunDxt1(codec, image, r);
      RunDxt5(codec, image, r);
      RunDxt1Alpha(codec, image, r);
      if (args.PerImage) {
        std::printf("  %-40s %7.3f %7.3f %7.3f %7.3f\n", image.Name.c_str(), r.Rgb1.Psnr(),
                    r.Rgb5.Psnr(), r.Alpha5.Psnr(), r.Rgb1a.Psnr());
      }
      // Sums and counts are added rather than PSNRs, so the total is the PSNR of the corpus-wide
      // mean MSE, not an average of per-image PSNRs.
      total.Rgb1.Sum += r.Rgb1.Sum, total.Rgb1.Count += r.Rgb1.Count;
      total.Rgb5.Sum += r.Rgb5.Sum, total.Rgb5.Count += r.Rgb5.Count;
      total.Alpha5.Sum += r.Alpha5.Sum, total.Alpha5.Count += r.Alpha5.Count;
      total.Rgb1a.Sum += r.Rgb1a.Sum, total.Rgb1a.Count += r.Rgb1a.Count;
      total.WrongAlpha += r.WrongAlpha, total.AlphaTexels += r.AlphaTexels;
      // Seconds add up over images, so Mpix/s is total texels over total CPU time.
      total.Texels1 += r.Texels1, total.Seconds1 += r.Seconds1;
      total.Texels5 += r.Texels5, total.Seconds5 += r.Seconds5;
      total.Blocks += r.Blocks;
      total.SameBytes1 += r.SameBytes1, total.SameTexels1 += r.SameTexels1;
      total.SameBytes5 += r.SameBytes5, total.SameTexels5 += r.SameTexels5;
    }
    PrintRow(codec, total);
  }
  std::printf(
      "PSNR of the mean MSE over the corpus; all blocks decoded by Pixwell's decoder.\n"
      "DXT1a: DXT1 with punch-through alpha (texels below 128 transparent) on the textures\n"
      "with alpha; RGB over opaque texels. * stb_dxt has no transparent DXT1 entry.\n"
      "Mpix/s: one thread's CPU time over the whole corpus (the quick codecs: fastest of\n"
      "several passes; ClusterFit and IterClusterFit: one pass, timed on all of it).\n"
      "RT: decode, re-encode with the same codec: blocks with identical bytes / texels.\n");
  return 0;
}
