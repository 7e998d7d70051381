// Readers of the fixed-size entry headers of a database index.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <string>

namespace karvel {

class TIDBInfoHeader {
 public:
  // Offsets inside a record, the same for both record sizes. The name runs from kNameAt
  // to its first zero byte, or to the end of the record when it has none.
  static constexpr std::size_t kDataOffsetAt = 4;
  static constexpr std::size_t kHeaderWordsAt = 8;
  static constexpr std::size_t kNameAt = 45;

  virtual ~TIDBInfoHeader() = default;
  std::uint32_t DataOffset = 0;
  std::array<std::uint32_t, 4> HeaderWords{};
  std::string Name;

  // Reads the next entry header from the stream's position. False when the stream
  // cannot deliver a whole record. The base reads nothing.
  virtual bool ReadFromStream(std::istream& stream);
  // The same on a record's bytes: false unless there are exactly Size() of them. The
  // base reads nothing and returns true.
  virtual bool ReadFromBytes(std::span<const std::uint8_t> record);
  virtual std::size_t Size() const { return 0; }
};

class TIDBDXInfoHeader final : public TIDBInfoHeader {
 public:
  static constexpr std::size_t kSize = 304;
  std::array<std::uint8_t, kSize> RawHeader{};
  bool ReadFromStream(std::istream& stream) override;
  bool ReadFromBytes(std::span<const std::uint8_t> record) override;
  std::size_t Size() const override { return kSize; }
};

class TIDBThiefInfoHeader final : public TIDBInfoHeader {
 public:
  static constexpr std::size_t kSize = 308;
  std::array<std::uint8_t, kSize> RawHeader{};
  bool ReadFromStream(std::istream& stream) override;
  bool ReadFromBytes(std::span<const std::uint8_t> record) override;
  std::size_t Size() const override { return kSize; }
};

}  // namespace karvel
