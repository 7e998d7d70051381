/*
 * Reads database files through a read-only descriptor and walks their index in chunks.
 * TReadOnlyFile opens only regular files, tries for a shared advisory lock without waiting, and
 * offers looping read and pread calls that retry on EINTR. TIndexCursor reads the file header when
 * it is built, so it needs a freshly opened file. It then hands fixed-size records to the reader
 * from a buffer refilled with up to 1024 records at a time. ClassifyAt reads a payload's format
 * code by position, leaving the cursor's sequential offset alone.
 */
#include "resdb/dbfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "resdb/database.h"
#include "resdb/lereader.h"

namespace karvel {

namespace {

// Records per chunk: about 300 KB for either record size.
constexpr std::size_t kChunkRecords = 1024;

}  // namespace

bool DatabaseExists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  // Only not-found and not-a-directory answer false. Other errors, such as a refused permission,
  // count as existing, so opening the file reports them.
  return errno != ENOENT && errno != ENOTDIR;
}

TReadOnlyFile::~TReadOnlyFile() {
  if (FFd >= 0) ::close(FFd);  // also drops the advisory lock
}

bool TReadOnlyFile::Open(const std::string& path) {
  // O_NONBLOCK keeps open() from hanging on a FIFO; it is cleared for the regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  ::flock(fd, LOCK_SH | LOCK_NB);  // advisory only: a refused lock does not stop reading
  FFd = fd;
  return true;
}

std::size_t TReadOnlyFile::Read(std::span<std::uint8_t> dst) {
  std::size_t done = 0;
  while (FFd >= 0 && done < dst.size()) {
    const ssize_t n = ::read(FFd, dst.data() + done, dst.size() - done);
    // EINTR retries. End of file or any other error stops the loop and returns the count so far,
    // so a short result means the rest could not be read.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t TReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst) {
  std::size_t done = 0;
  while (FFd >= 0 && done < dst.size()) {
    const ssize_t n =
        ::pread(FFd, dst.data() + done, dst.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

TIndexCursor::TIndexCursor(TReadOnlyFile& file, TIDBInfoHeader& reader)
    : FFile(file), FReader(reader), FRecordSize(reader.Size()) {
  std::array<std::uint8_t, kFileHeaderSize> header{};
  const std::size_t got = FFile.Read(header);
  // A header shorter than 48 bytes gives a count of 0.
  FRemaining = EntryCountOfHeader(std::span(header).first(got));
  // A reader that takes no bytes cannot walk a file; it reads no entries.
  if (FRecordSize == 0) FRemaining = 0;
}

bool TIndexCursor::Refill() {
  // At most 1024 records, or what remains, are read at once. For example, 2500 entries are read as
  // 1024, 1024 and 452. The buffer only grows, and success needs at least one whole record.
  const auto records = static_cast<std::size_t>(
      std::min<std::int64_t>(FRemaining, static_cast<std::int64_t>(kChunkRecords)));
  if (FChunk.size() < records * FRecordSize) FChunk.resize(records * FRecordSize);
  FPos = 0;
  FEnd = FFile.Read(std::span(FChunk).first(records * FRecordSize));
  return FEnd >= FRecordSize;
}

bool TIndexCursor::Next() {
  if (FRemaining <= 0) return false;
  // A refill happens only when less than one record is left in the buffer. A file that ends early
  // stops the walk for good.
  if (FEnd - FPos < FRecordSize && !Refill()) {
    FRemaining = 0;
    return false;
  }
  const bool ok = FReader.ReadFromBytes(std::span(FChunk).subspan(FPos, FRecordSize));
  FPos += FRecordSize;
  --FRemaining;
  // A rejected record ends the walk just as the end of the file does.
  if (!ok) FRemaining = 0;
  return ok;
}

void ClassifyAt(TReadOnlyFile& file, TDXResource& resource) {
  std::array<std::uint8_t, kFormatCodeEnd> head{};
  if (resource.DataOffset < 0 ||
      file.ReadAt(static_cast<std::uint64_t>(resource.DataOffset), head) != head.size()) {
    MarkUnreadable(resource);
    return;
  }
  Classify(resource, *TLEReader(head).U32(kFormatCodeAt));
}

}  // namespace karvel
