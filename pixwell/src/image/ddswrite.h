// The DDS writer as a stream of bytes, so that a file is written level by level without
// holding a copy of it in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "pixwell/engine.h"

namespace pixwell::detail {

// Takes the next bytes of the file; false stops the writer.
using TByteSink = std::function<bool(const std::uint8_t* bytes, std::size_t count)>;

// True when WriteDds writes the texture: a format it knows, every level laid out as its
// format demands.
bool CanWriteDds(const TTexture& texture);

// Hands the DDS file of the texture (as WriteDds in pixwell/picture.h) to sink: the
// header, then each level's rows. False, before anything was handed over, for a format
// WriteDds does not write or a level laid out otherwise than its format demands; false
// as well when sink refuses bytes.
bool WriteDdsTo(const TTexture& texture, const TByteSink& sink);

}  // namespace pixwell::detail
