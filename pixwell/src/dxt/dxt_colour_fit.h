// Endpoint fitting for colour blocks.
#pragma once

#include <cstdint>

#include "dxt/dxt_palette.h"

namespace pixwell::dxt::detail {

// The texels that must be matched (transparent ones left out), 8-bit channels, and the
// block slot each came from.
struct TFitPoints {
  int N = 0;
  int R[16], G[16], B[16];
  int Slot[16];
};

struct TCodes {
  int R, G, B;  // 5, 6, 5 bits
};

inline std::uint16_t PackCodes(const TCodes& c) {
  return static_cast<std::uint16_t>(c.R << 11 | c.G << 5 | c.B);
}

// Endpoints A and B in either order; Sel[i] is point i's entry of the palette
// ColourPalette(A, B, Three) (four-colour formulas when not Three, whatever the order).
struct TColourCandidate {
  TCodes A{0, 0, 0}, B{0, 0, 0};
  bool Three = false;   // three-colour palette (DXT1 only)
  float Error = 1e30f;  // sum of squared RGB errors
  std::uint8_t Sel[16] = {};
};

// Best endpoints found for points of at least two distinct colours.
TColourCandidate FitColour(const TFitPoints& pts, bool allowFour, bool allowThree,
                           const TEncodeOptions& options);

}  // namespace pixwell::dxt::detail
