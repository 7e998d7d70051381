// The reference pictures that the picture fixtures hold (tests/data/pixwell/pictures,
// written by make.sh there from the same grids), as A8R8G8B8 texels: bytes b, g, r, a,
// top row first.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace picturetest {

// Letters name colours as ReferenceTexels maps them: R, G, B, C, M, Y and W; K, like any other
// letter, is black.
inline const char* const kGrid[] = {"RGBKKKW", "GBCMYWK", "KKKKRGB", "CMYWKRG", "WKKKKCM"};
// '1' is black and '0' is white.
inline const char* const kMono[] = {"1001101", "0110001", "1111000", "0101010", "0011101"};
constexpr std::uint32_t kWidth = 7;
constexpr std::uint32_t kHeight = 5;

enum TReference { rfColour, rfColourAlpha, rfMono };

// Four bytes per texel in b, g, r, a order, kWidth * kHeight texels, top row first.
inline std::vector<std::uint8_t> ReferenceTexels(TReference reference) {
  std::vector<std::uint8_t> texels;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      std::uint8_t r = 0, g = 0, b = 0, a = 0xFF;
      if (reference == rfMono) {
        r = g = b = kMono[y][x] == '1' ? 0 : 0xFF;
      } else {
        const char c = kGrid[y][x];
        r = (c == 'R' || c == 'M' || c == 'Y' || c == 'W') ? 0xFF : 0;
        g = (c == 'G' || c == 'C' || c == 'Y' || c == 'W') ? 0xFF : 0;
        b = (c == 'B' || c == 'C' || c == 'M' || c == 'W') ? 0xFF : 0;
      }
      if (reference == rfColourAlpha) {
        // Alpha cycles with (x + y) % 3, so texel (1, 0) gets 0x88 and (2, 0) gets 0x00.
        static constexpr std::uint8_t kAlpha[] = {0xFF, 0x88, 0x00};
        a = kAlpha[(x + y) % 3];
      }
      texels.insert(texels.end(), {b, g, r, a});
    }
  }
  return texels;
}

inline std::string PicturePath(const std::string& name) {
  // KARVEL_TEST_DATA must be defined by the build.
  return std::string(KARVEL_TEST_DATA) + "/pixwell/pictures/" + name;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace picturetest
