// The write-back journal's reader on arbitrary bytes, once as they come and once with
// their last four bytes replaced by the right checksum, so that the reader behind the
// checksum is reached too. Whatever it accepts must lie inside the database it names and
// write back to the very same bytes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resdb/journal.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void ParseAndCheck(std::span<const std::uint8_t> bytes) {
  karvel::TJournal journal;
  std::string reason;
  if (!karvel::ParseJournal(bytes, journal, reason)) {
    Check(!reason.empty());
    return;
  }
  for (const karvel::TJournalSpan& span : journal.Spans)
    Check(span.Offset <= journal.DatabaseSize &&
          span.Bytes.size() <= journal.DatabaseSize - span.Offset);
  const std::vector<std::uint8_t> again = karvel::JournalBytes(journal);
  Check(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()));
}

// The checksum of the first size - 4 bytes, written the way the journal stores it.
void FixChecksum(std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 4) return;
  std::uint32_t crc = 0xFFFFFFFFu;  // CRC-32, bit by bit: slow, but plainly right
  for (std::size_t i = 0; i < bytes.size() - 4; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  crc ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i)
    bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  ParseAndCheck(bytes);
  std::vector<std::uint8_t> fixed(bytes.begin(), bytes.end());
  FixChecksum(fixed);
  ParseAndCheck(fixed);
  return 0;
}
