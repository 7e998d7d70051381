// The mip filter: halves A8R8G8B8 images with a box filter weighted by coverage, and
// rebuilds the lower levels of a texture from one of its levels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixwell/engine.h"

namespace pixwell::detail {

// Halves an A8R8G8B8 image: each side to max(1, side / 2). A destination texel averages
// the source texels it covers, weighted by how much of each it covers, so odd sides lose
// nothing at the edge (5 -> 2 takes 1, 1, 0.5 and 0.5, 1, 1). All four channels.
void BoxHalve(const std::uint8_t* src, std::size_t srcPitch, std::uint32_t srcWidth,
              std::uint32_t srcHeight, std::uint8_t* dst, std::size_t dstPitch);

// Rebuilds levels srcLevel + 1 .. n - 1 of texture from level srcLevel, each from the
// one above it. DXT levels are decompressed, filtered and compressed again.
// PW_E_INVALIDCALL for a source level past the chain. May throw std::bad_alloc.
HRESULT FilterLevels(TTexture& texture, std::uint32_t srcLevel);

}  // namespace pixwell::detail
