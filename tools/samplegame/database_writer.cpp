// Database files: the file header, the index of fixed-size entry headers, the payloads.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "tools/samplegame/bytes.h"
#include "tools/samplegame/samplegame.h"

namespace karvel::samplegame {

namespace {

// The layout is written out here on purpose rather than taken from the reader's
// constants: the fixtures then check the reader instead of sharing its mistakes.
constexpr std::size_t kFileHeaderSize = 48;
// The file header holds the entry count at byte 24; each record holds its data offset at byte 4,
// payload size and name hash from byte 8, and the name from byte 45 to the record's end.
constexpr std::size_t kEntryCountAt = 24;
constexpr std::size_t kDataOffsetAt = 4;
constexpr std::size_t kHeaderWordsAt = 8;
constexpr std::size_t kNameAt = 45;
constexpr std::uint8_t kRecordFill = 0xCD;  // after a name's zero byte: never read

// Each character is hashed as an unsigned byte, so names with bytes above 127 give the same hash
// whatever the signedness of char.
std::uint32_t NameHash(const std::string& name) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return h;
}

// Offsets and sizes are cut to 32 bits. Bytes 16 to 19 and 24 to 44 are never written and stay
// zero from BuildIndex's zeroed vector.
void PutRecord(std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t headerSize,
               std::size_t index, const TSampleEntry& entry, std::uint64_t dataOffset) {
  PutU32(bytes, at, static_cast<std::uint32_t>(index));
  PutU32(bytes, at + kDataOffsetAt, static_cast<std::uint32_t>(dataOffset));
  PutU32(bytes, at + kHeaderWordsAt, static_cast<std::uint32_t>(entry.Payload.size()));
  PutU32(bytes, at + kHeaderWordsAt + 4, NameHash(entry.Name));
  PutU32(bytes, at + kHeaderWordsAt + 12, 1);
  // Room for the name: a 64-byte record gives 19 bytes, so "abc" fills bytes 45 to 47, byte 48 is
  // zero and bytes 49 to 63 are 0xCD.
  const std::size_t room = headerSize - kNameAt;
  const std::size_t length = std::min(entry.Name.size(), room);
  std::copy_n(entry.Name.begin(), length,
              bytes.begin() + static_cast<std::ptrdiff_t>(at + kNameAt));
  // A name that fills the room or is longer is cut to fit and gets no zero byte.
  if (length < room) {
    const auto tail = bytes.begin() + static_cast<std::ptrdiff_t>(at + kNameAt + length);
    *tail = 0;
    std::fill(tail + 1, bytes.begin() + static_cast<std::ptrdiff_t>(at + headerSize), kRecordFill);
  }
}

// The file header and the index, for payloads at the given offsets.
std::vector<std::uint8_t> BuildIndex(std::size_t headerSize,
                                     const std::vector<TSampleEntry>& entries,
                                     const std::vector<std::uint64_t>& offsets) {
  // Size is 48 plus one record per entry, all zero, so every field PutRecord skips reads as zero.
  std::vector<std::uint8_t> bytes(kFileHeaderSize + entries.size() * headerSize, 0);
  PutU32(bytes, 0, 0x00000101u);  // a version-like word the readers do not look at
  PutU32(bytes, 4, static_cast<std::uint32_t>(headerSize));
  PutU32(bytes, kEntryCountAt, static_cast<std::uint32_t>(entries.size()));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    PutRecord(bytes, kFileHeaderSize + i * headerSize, headerSize, i, entries[i], offsets[i]);
  }
  return bytes;
}

bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Repeats after short writes and EINTR; a write of zero bytes counts as failure, so the loop
// cannot spin forever.
bool PWriteAll(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Closes fd; false with the reason of the first failure when writing failed (ok false)
// or the close does.
bool CloseChecked(int fd, bool ok, const std::string& path, std::string* error) {
  // errno is saved before close, so a failed write reports its own reason rather than one left by
  // close.
  const int writeErrno = errno;
  if (!ok) {
    ::close(fd);
    return Fail(error, "cannot write " + path + ": " + std::strerror(writeErrno));
  }
  if (::close(fd) != 0) return Fail(error, "cannot write " + path + ": " + std::strerror(errno));
  return true;
}

// The first payload starts right after the index. With a stride, payloads sit stride apart;
// otherwise they are packed end to end. Example: 64-byte records and two entries put the first at
// 48 + 128 = 176, and the second at 1200 with stride 1024, or at 276 after a 100-byte payload.
std::vector<std::uint64_t> PayloadOffsets(const TDatabaseLayout& layout,
                                          const std::vector<TSampleEntry>& entries) {
  std::vector<std::uint64_t> offsets;
  std::uint64_t next = kFileHeaderSize + entries.size() * layout.HeaderSize;
  for (const TSampleEntry& entry : entries) {
    offsets.push_back(next);
    next += layout.PayloadStride ? layout.PayloadStride : entry.Payload.size();
  }
  return offsets;
}

}  // namespace

// Builds the packed layout in memory. The offsets match because the payloads are appended in the
// same order.
std::vector<std::uint8_t> BuildDatabaseImage(std::size_t headerSize,
                                             const std::vector<TSampleEntry>& entries) {
  const std::vector<std::uint64_t> offsets = PayloadOffsets({headerSize, 0}, entries);
  std::vector<std::uint8_t> bytes = BuildIndex(headerSize, entries, offsets);
  for (const TSampleEntry& entry : entries) {
    bytes.insert(bytes.end(), entry.Payload.begin(), entry.Payload.end());
  }
  return bytes;
}

bool WriteDatabase(const std::string& path, const TDatabaseLayout& layout,
                   const std::vector<TSampleEntry>& entries, std::string* error) {
  // At least one byte of name room is needed, so PutRecord's room is never zero or negative.
  if (layout.HeaderSize <= kNameAt) return Fail(error, "entry header size too small");
  const std::vector<std::uint64_t> offsets = PayloadOffsets(layout, entries);
  // Starts at the index's end, so a database with no entries still covers its index; with a
  // stride, the file ends at the last payload, not at a full stride.
  std::uint64_t end = kFileHeaderSize + entries.size() * layout.HeaderSize;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (layout.PayloadStride && entries[i].Payload.size() > layout.PayloadStride) {
      return Fail(error, "payload of " + entries[i].Name + " is larger than the stride");
    }
    end = std::max(end, offsets[i] + entries[i].Payload.size());
  }
  // Refuses any file whose last byte lies beyond the largest signed 32-bit value.
  if (end > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return Fail(error, "database would pass 2 GiB: " + path);
  }
  // An existing file is truncated and replaced.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
  const std::vector<std::uint8_t> index = BuildIndex(layout.HeaderSize, entries, offsets);
  bool ok = PWriteAll(fd, index.data(), index.size(), 0);
  for (std::size_t i = 0; ok && i < entries.size(); ++i) {
    ok = PWriteAll(fd, entries[i].Payload.data(), entries[i].Payload.size(), offsets[i]);
  }
  // Sets the length to end. This extends the file when the last payloads are empty, since pwrite
  // of zero bytes writes nothing; gaps left by a stride read as zeros.
  ok = ok && ::ftruncate(fd, static_cast<off_t>(end)) == 0;
  return CloseChecked(fd, ok, path, error);
}

// Without a stride, payloads are packed end to end.
bool WriteDatabase(const std::string& path, std::size_t headerSize,
                   const std::vector<TSampleEntry>& entries, std::string* error) {
  return WriteDatabase(path, TDatabaseLayout{headerSize, 0}, entries, error);
}

// Writes sequentially with the same EINTR and zero-return handling as PWriteAll; the close is
// checked too.
bool WriteFileBytes(const std::string& path, std::string_view bytes, std::string* error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
  bool ok = true;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  return CloseChecked(fd, ok, path, error);
}

}  // namespace karvel::samplegame
