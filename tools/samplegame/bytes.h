// Little-endian writes into byte buffers, for the generator's file images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace karvel::samplegame {

inline void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  if (bytes.size() < offset + 4) bytes.resize(offset + 4, 0);
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace karvel::samplegame
