// Level driver: walks the 4x4 blocks of an A8R8G8B8 level, pads edge blocks by repeating
// the last row and column, and splits large levels by block rows over several threads.
#include <algorithm>
#include <thread>
#include <vector>

#include "dxt/dxt_palette.h"

namespace pixwell::dxt {

namespace {

// Below this many blocks a thread costs more than it saves.
constexpr std::uint32_t kBlocksPerThread = 1024;

// Blocks along one side, rounded up: 5 texels give (5 + 3) / 4 = 2 blocks, and 1 to 4 texels give
// 1. The max keeps the count at one or more.
std::uint32_t BlockCount(std::uint32_t texels) { return std::max(1u, (texels + 3) / 4); }

// Takes the requested count, or the hardware count when zero is requested. It then caps this at
// one thread per kBlocksPerThread blocks and at the number of block rows, and never goes below
// one. Example: 64 x 32 blocks is 2048 blocks, so at most 2 threads, whatever is requested.
unsigned ThreadCount(unsigned requested, std::uint32_t blocksWide, std::uint32_t blocksHigh) {
  unsigned n = requested ? requested : std::max(1u, std::thread::hardware_concurrency());
  const std::uint64_t blocks = static_cast<std::uint64_t>(blocksWide) * blocksHigh;
  n = static_cast<unsigned>(std::min<std::uint64_t>(n, blocks / kBlocksPerThread));
  return std::clamp(n, 1u, std::max(1u, blocksHigh));
}

// Runs rows(first, last) over [0, blockRows), split into contiguous ranges. Every block
// is encoded alone, so the split cannot change the result. Ranges whose thread cannot be
// started run on the calling thread.
template <class TRows>
void ForBlockRows(unsigned threads, std::uint32_t blockRows, const TRows& rows) {
  // Start row of range t, computed in 64 bits so the product cannot overflow. bound(0) is 0 and
  // bound(threads) is blockRows. Example: 10 rows over 3 threads give [0, 3), [3, 6) and [6, 10).
  const auto bound = [&](unsigned t) {
    return static_cast<std::uint32_t>(std::uint64_t{blockRows} * t / threads);
  };
  std::vector<std::thread> pool;
  // Counts the ranges handed to threads so far, or being handed.
  unsigned started = 1;  // range 0 is ours
  // If reserve or a thread start throws, started stays at the range that failed. That range and
  // every later one then run below on the calling thread.
  try {
    pool.reserve(threads - 1);
    for (; started < threads; ++started) {
      const std::uint32_t first = bound(started), last = bound(started + 1);
      pool.emplace_back([&rows, first, last] { rows(first, last); });
    }
  } catch (...) {
  }
  // The calling thread does range 0 while the pool works, then any ranges no thread took.
  rows(0u, bound(1));
  for (unsigned t = started; t < threads; ++t) rows(bound(t), bound(t + 1));
  // The threads hold rows by reference, so every one must be joined before this function returns.
  for (std::thread& t : pool) t.join();
}

// Reads one 4x4 block, clamping coordinates to the last row and column so edge blocks repeat edge
// texels. With width 6, block 1 reads x = 4, 5, 5, 5. Bytes 2, 1, 0, 3 of each texel become r, g,
// b, a, the inverse of ScatterBlock.
void GatherBlock(const std::uint8_t* src, std::size_t srcPitch, std::uint32_t width,
                 std::uint32_t height, std::uint32_t bx, std::uint32_t by, TRgba out[16]) {
  for (std::uint32_t y = 0; y < 4; ++y) {
    const std::uint32_t sy = std::min(by * 4 + y, height - 1);
    const std::uint8_t* row = src + sy * srcPitch;
    for (std::uint32_t x = 0; x < 4; ++x) {
      const std::uint8_t* p = row + 4 * std::min(bx * 4 + x, width - 1);
      out[y * 4 + x] = {p[2], p[1], p[0], p[3]};
    }
  }
}

// Writes a decoded block as bytes b, g, r, a and skips texels past the right or bottom edge, so
// the padding of edge blocks never lands outside the level.
void ScatterBlock(const TRgba in[16], std::uint32_t width, std::uint32_t height, std::uint32_t bx,
                  std::uint32_t by, std::uint8_t* dst, std::size_t dstPitch) {
  for (std::uint32_t y = 0; y < 4 && by * 4 + y < height; ++y) {
    std::uint8_t* row = dst + (by * 4 + y) * dstPitch;
    for (std::uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
      const TRgba& t = in[y * 4 + x];
      std::uint8_t* p = row + 4 * (bx * 4 + x);
      p[0] = t.b;
      p[1] = t.g;
      p[2] = t.r;
      p[3] = t.a;
    }
  }
}

}  // namespace

// A zero size or a non-DXT format writes nothing. Otherwise dst advances by dstPitch per block row
// and by the format's block size per block.
void CompressLevel(std::uint32_t format, const std::uint8_t* src, std::size_t srcPitch,
                   std::uint32_t width, std::uint32_t height, std::uint8_t* dst,
                   std::size_t dstPitch, const TEncodeOptions& options) {
  if (width == 0 || height == 0 || !detail::IsDxt(format)) return;
  const std::uint32_t blocksWide = BlockCount(width), blocksHigh = BlockCount(height);
  const std::size_t blockBytes = BlockBytes(format);
  // Each range call has its own texel buffer, so concurrent ranges share only the read-only source
  // and write disjoint block rows of dst.
  const auto rows = [&](std::uint32_t first, std::uint32_t last) {
    TRgba texels[16];
    for (std::uint32_t by = first; by < last; ++by) {
      std::uint8_t* out = dst + by * dstPitch;
      for (std::uint32_t bx = 0; bx < blocksWide; ++bx, out += blockBytes) {
        GatherBlock(src, srcPitch, width, height, bx, by, texels);
        EncodeBlock(format, texels, out, options);
      }
    }
  };
  ForBlockRows(ThreadCount(options.Threads, blocksWide, blocksHigh), blocksHigh, rows);
}

// Decodes on the calling thread alone, walking src by block rows of srcPitch bytes.
void DecompressLevel(std::uint32_t format, const std::uint8_t* src, std::size_t srcPitch,
                     std::uint32_t width, std::uint32_t height, std::uint8_t* dst,
                     std::size_t dstPitch) {
  if (width == 0 || height == 0 || !detail::IsDxt(format)) return;
  const std::uint32_t blocksWide = BlockCount(width), blocksHigh = BlockCount(height);
  const std::size_t blockBytes = BlockBytes(format);
  TRgba texels[16];
  for (std::uint32_t by = 0; by < blocksHigh; ++by) {
    const std::uint8_t* in = src + by * srcPitch;
    for (std::uint32_t bx = 0; bx < blocksWide; ++bx, in += blockBytes) {
      DecodeBlock(format, in, texels);
      ScatterBlock(texels, width, height, bx, by, dst, dstPitch);
    }
  }
}

}  // namespace pixwell::dxt
