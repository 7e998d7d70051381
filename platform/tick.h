#pragma once

#include <cstdint>

namespace karvel {

// Milliseconds of a monotonic clock as unsigned 32-bit, wrapping like a tick counter.
std::uint32_t GetTickCount32();

}  // namespace karvel
