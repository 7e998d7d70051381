// Shared pieces of the resdb tests: byte files, and a listing that compares whole entries.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "common/tempdir.h"
#include "resdb/database.h"

namespace karvel::test {

// If the write fails, ASSERT_TRUE ends only this helper. The calling test goes on, but it is
// marked failed.
inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// The value is written lowest byte first, so 0x01020304 becomes 04 03 02 01. at() throws if any of
// the four bytes lies outside the vector.
inline void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i)
    bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// One listed entry, all fields that the readers set.
struct TListed {
  std::string Name;
  std::int32_t DataOffset = 0;
  int Kind = 0;
  std::uint32_t FormatCode = kNoFormatCode;
  bool operator==(const TListed&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TListed& e) {
  return out << "{\"" << e.Name << "\" @" << e.DataOffset << " kind " << e.Kind << " code 0x"
             << std::hex << e.FormatCode << std::dec << "}";
}

// Copying the four reader-set fields lets two whole listings compare with == and print entry by
// entry on a mismatch.
inline std::vector<TListed> Listing(const TResourceList& resources) {
  std::vector<TListed> out;
  for (const auto& r : resources) out.push_back({r->Name, r->DataOffset, r->Kind, r->FormatCode});
  return out;
}

}  // namespace karvel::test
