// Small pictures written by the tests themselves, and a scratch folder per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/tempdir.h"

namespace karvel::test {

struct TRgb {
  std::uint8_t r, g, b;
};

// Appends value low byte first, using the given number of bytes; 54 written as 4 bytes gives 0x36,
// 0, 0, 0.
inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A 24-bit bottom-up BMP; pixel(x, y) with y = 0 at the top.
inline std::vector<std::uint8_t> MakeBmp24(
    std::uint32_t width, std::uint32_t height,
    const std::function<TRgb(std::uint32_t, std::uint32_t)>& pixel) {
  // Rows are padded to a multiple of 4 bytes: width 7 gives 21 bytes of colour and a stride of 24.
  const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
  const std::uint32_t dataSize = stride * height;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // The file size is the 14-byte file header plus the 40-byte info header plus the rows, and 54 is
  // also the offset of the pixels.
  PutLe(out, 54 + dataSize, 4);
  PutLe(out, 0, 4);
  PutLe(out, 54, 4);
  PutLe(out, 40, 4);
  PutLe(out, width, 4);
  PutLe(out, height, 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  // Compression 0 leaves the rows uncompressed; 2835 pixels a metre is 72 dots an inch.
  PutLe(out, 0, 4);
  PutLe(out, dataSize, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  // The first row in the file is the bottom one, y = height - 1, which lets callers keep y = 0 at
  // the top.
  for (std::uint32_t row = 0; row < height; ++row) {
    const std::uint32_t y = height - 1 - row;
    for (std::uint32_t x = 0; x < width; ++x) {
      const TRgb p = pixel(x, y);
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
    }
    out.resize(out.size() + (stride - width * 3), 0);
  }
  return out;
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A gradient picture that exercises every channel.
inline TRgb Gradient(std::uint32_t x, std::uint32_t y) {
  // The casts wrap: x = 40 gives 280, which is stored as 24.
  return {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5),
          static_cast<std::uint8_t>((x + y) * 3)};
}

// A fresh, empty folder for one test, removed afterwards.
class TScratchTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return FTemp / name; }
  TTempDir FTemp;
  // Declared after FTemp, so it is built from a folder that already exists.
  const std::filesystem::path FDir{FTemp.Path()};
};

}  // namespace karvel::test
