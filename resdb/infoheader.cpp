/*
 * Parses the fixed-size index records into the fields of a TIDBInfoHeader. For both record sizes,
 * the stream path reads exactly kSize bytes, turns them into unsigned bytes and hands them to the
 * virtual ReadFromBytes. ReadFromBytes checks the size before ParseRecord takes the fields out.
 * The base class reads nothing and accepts anything.
 */
#include "resdb/infoheader.h"

#include <algorithm>

#include "resdb/lereader.h"

namespace karvel {

namespace {

// Copies the record into raw and takes the fields out of it. The caller has checked
// that the record is exactly raw's size.
bool ParseRecord(std::span<const std::uint8_t> record, std::span<std::uint8_t> raw,
                 TIDBInfoHeader& header) {
  // The copy comes first, so RawHeader is overwritten even when a field read below fails.
  // DataOffset, HeaderWords and Name are set only after every read has succeeded.
  std::copy(record.begin(), record.end(), raw.begin());
  const TLEReader in(record);
  const auto dataOffset = in.U32(TIDBInfoHeader::kDataOffsetAt);
  if (!dataOffset) return false;
  std::array<std::uint32_t, 4> words{};
  for (std::size_t i = 0; i < words.size(); ++i) {
    const auto word = in.U32(TIDBInfoHeader::kHeaderWordsAt + 4 * i);
    if (!word) return false;
    words[i] = *word;
  }
  header.DataOffset = *dataOffset;
  header.HeaderWords = words;
  header.Name = in.ZeroTerminated(TIDBInfoHeader::kNameAt);
  return true;
}

template <std::size_t N>
bool ReadRecordFromStream(std::istream& stream, TIDBInfoHeader& header) {
  std::array<char, N> record{};
  // A short stream fails the read itself, and gcount confirms that all N bytes arrived before
  // anything is parsed.
  if (!stream.read(record.data(), N) || stream.gcount() != static_cast<std::streamsize>(N)) {
    return false;
  }
  std::array<std::uint8_t, N> bytes{};
  std::transform(record.begin(), record.end(), bytes.begin(),
                 [](char c) { return static_cast<std::uint8_t>(c); });
  // This call is virtual, and for both derived readers N is their own kSize, so the exact-size
  // check in ReadFromBytes passes.
  return header.ReadFromBytes(bytes);
}

}  // namespace

bool TIDBInfoHeader::ReadFromStream(std::istream&) { return true; }

bool TIDBInfoHeader::ReadFromBytes(std::span<const std::uint8_t>) { return true; }

bool TIDBDXInfoHeader::ReadFromStream(std::istream& stream) {
  return ReadRecordFromStream<kSize>(stream, *this);
}

bool TIDBDXInfoHeader::ReadFromBytes(std::span<const std::uint8_t> record) {
  return record.size() == kSize && ParseRecord(record, RawHeader, *this);
}

bool TIDBThiefInfoHeader::ReadFromStream(std::istream& stream) {
  return ReadRecordFromStream<kSize>(stream, *this);
}

bool TIDBThiefInfoHeader::ReadFromBytes(std::span<const std::uint8_t> record) {
  return record.size() == kSize && ParseRecord(record, RawHeader, *this);
}

}  // namespace karvel
