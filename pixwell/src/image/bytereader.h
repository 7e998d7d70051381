// Bounds-checked little-endian access to a byte span, for the readers of outside file
// formats. A read past the end returns 0 and marks the reader failed, so a parser can
// read a whole header and test Ok() once; nothing ever reads outside the span.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pixwell {

class TByteReader {
 public:
  explicit TByteReader(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}

  std::size_t Size() const { return FBytes.size(); }
  bool Ok() const { return FOk; }
  void Fail() { FOk = false; }

  // True when [offset, offset + count) lies inside the span; safe against overflow.
  bool Has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= FBytes.size() && count <= FBytes.size() - offset;
  }

  // Reads at an absolute offset.
  std::uint8_t U8(std::uint64_t offset) {
    if (!Check(offset, 1)) return 0;
    return FBytes[static_cast<std::size_t>(offset)];
  }
  std::uint16_t U16(std::uint64_t offset) {
    if (!Check(offset, 2)) return 0;
    const std::uint8_t* p = FBytes.data() + offset;
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
  std::uint32_t U32(std::uint64_t offset) {
    if (!Check(offset, 4)) return 0;
    const std::uint8_t* p = FBytes.data() + offset;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
  std::int32_t I32(std::uint64_t offset) { return static_cast<std::int32_t>(U32(offset)); }
  // The bytes [offset, offset + count), or an empty span (and failure) when they are not
  // all there.
  std::span<const std::uint8_t> Bytes(std::uint64_t offset, std::uint64_t count) {
    if (!Check(offset, count)) return {};
    return FBytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  }

  // Sequential reads from a cursor.
  std::uint64_t Tell() const { return FPos; }
  void Seek(std::uint64_t offset) { FPos = offset; }
  bool AtEnd() const { return FPos >= FBytes.size(); }
  std::uint8_t NextU8() { return U8(FPos++); }

 private:
  bool Check(std::uint64_t offset, std::uint64_t count) {
    if (Has(offset, count)) return true;
    FOk = false;
    return false;
  }

  std::span<const std::uint8_t> FBytes;
  std::uint64_t FPos = 0;
  bool FOk = true;
};

// Little-endian store into a buffer the caller has sized for its own named offsets.
inline void PutU32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t value) {
  assert(offset + 4 <= out.size());
  for (std::size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace pixwell
