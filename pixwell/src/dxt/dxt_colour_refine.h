// The quantised side of the colour fit: scoring endpoint codes against the decoder's exact
// palette, and improving codes for fixed selectors.
#pragma once

#include <cstdint>

#include "dxt/dxt_colour_fit.h"

namespace pixwell::dxt::detail {

// The texels to match as floats in 16 slots; unused slots carry weight 0. All values are
// small integers, so float sums of squares stay exact.
struct TPointsF {
  alignas(16) float R[16];
  alignas(16) float G[16];
  alignas(16) float B[16];
  alignas(16) float W[16];
};

struct TFitState {
  TCodes A{0, 0, 0}, B{0, 0, 0};
  float Error = 1e30f;
  std::uint8_t Sel[16] = {};
};

// Sum of squared errors with each texel on its nearest palette entry (the lowest index on
// ties); sel receives the entries.
float Evaluate(const TPointsF& p, const TCodes& a, const TCodes& b, bool three,
               std::uint8_t sel[16]);

// Best codes for the selectors in s.Sel (least squares per channel, then the nearby code
// pairs under the exact rounding), scored with fresh selectors; s is replaced when better.
// Returns whether it was.
bool RefineOnce(const TPointsF& p, bool three, TFitState& s);

// Tries one-code steps of each endpoint channel, keeping the best, for up to rounds rounds.
void StepRounds(const TPointsF& p, bool three, int rounds, TFitState& s);

}  // namespace pixwell::dxt::detail
