// Bounds-checked little-endian reads at named offsets of a byte span. Every read outside
// the span yields nothing, so readers of outside files never step past their bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace karvel {

class TLEReader {
 public:
  explicit TLEReader(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}

  std::size_t Size() const { return FBytes.size(); }
  bool Has(std::size_t offset, std::size_t count) const {
    return offset <= FBytes.size() && count <= FBytes.size() - offset;
  }

  std::optional<std::uint8_t> U8(std::size_t offset) const {
    if (!Has(offset, 1)) return std::nullopt;
    return FBytes[offset];
  }
  std::optional<std::uint32_t> U32(std::size_t offset) const {
    if (!Has(offset, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(FBytes[offset]) |
           static_cast<std::uint32_t>(FBytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(FBytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(FBytes[offset + 3]) << 24;
  }
  std::optional<std::int32_t> I32(std::size_t offset) const {
    const auto value = U32(offset);
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);  // two's complement, as the file stores it
  }

  // 8-bit text from offset up to the first zero byte, or up to the end of the span when
  // there is none. Empty when offset is past the end.
  std::string ZeroTerminated(std::size_t offset) const {
    if (offset >= FBytes.size()) return {};
    const auto first = FBytes.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto last = std::find(first, FBytes.end(), std::uint8_t{0});
    return std::string(first, last);
  }

 private:
  std::span<const std::uint8_t> FBytes;
};

}  // namespace karvel
