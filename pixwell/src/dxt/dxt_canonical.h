// Canonical form of colour blocks (see dxt_canonical.cpp).
#pragma once

#include <cstdint>

#include "dxt/dxt_palette.h"

namespace pixwell::dxt::detail {

// y: the 16 texel colours; transparent: bit i set when texel i is DXT1's transparent
// entry. Writes the canonical 8-byte colour block and returns true when the texels are
// exactly the decode of some block; returns false (out untouched) otherwise.
bool CanonicalColourBlock(const TColour y[16], unsigned transparent, bool dxt1,
                          std::uint8_t out[8]);

}  // namespace pixwell::dxt::detail
