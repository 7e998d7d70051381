/*
 * Serialises, stores, validates and replays the undo journal of an in-place database write.
 * WriteJournalFile stores the bytes from JournalBytes durably, and RemoveJournalFile deletes them.
 * RecoverJournal reads the file with a size cap, checks it with ParseJournal, and takes an
 * exclusive lock on the database. It then writes the spans back through ApplyJournalSpans and
 * removes the journal only after that succeeds. Journals it cannot trust are left on disk and
 * warned about once per path per run through a process-wide set.
 */
#include "resdb/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/fileio.h"

namespace karvel {

namespace {

constexpr std::uint8_t kMagic[8] = {'K', 'V', 'J', 'O', 'U', 'R', 'N', 'L'};
constexpr std::uint32_t kVersion = 1;
// These 24 bytes are the magic, version, span count and database size. ParseJournal also needs the
// 4-byte checksum after them, so anything under 28 bytes is refused.
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8;
constexpr std::uint32_t kMaxSpans = 4096;  // a texture has at most a few dozen levels
// The largest texture's levels stay far below this; anything larger is not a journal.
constexpr std::uint64_t kMaxJournalBytes = std::uint64_t{2} << 30;

// Atomic, so a test can set the hook while another thread passes JournalStep; null means no hook.
std::atomic<TJournalStepHook> gStepHook{nullptr};

// Standard reflected CRC-32: the table is built on the first call, and each byte then updates the
// register from its low end, with an all-ones start and a final inversion.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Appends the low byte first: value 0x0102 with 4 bytes becomes 02 01 00 00, and bytes above the
// count are dropped.
void PutLE(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Little-endian reads that stop at the end of the bytes.
class TCursor {
 public:
  explicit TCursor(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}
  std::size_t Left() const { return FBytes.size() - FAt; }
  // When fewer than bytes remain, both value and the position are left untouched.
  bool Read(std::uint64_t& value, int bytes) {
    if (Left() < static_cast<std::size_t>(bytes)) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{FBytes[FAt + i]} << (8 * i);
    FAt += static_cast<std::size_t>(bytes);
    return true;
  }
  // Does not check count: the caller must keep count at or below Left(), as ParseJournal does
  // before each Take.
  std::span<const std::uint8_t> Take(std::size_t count) {
    const auto part = FBytes.subspan(FAt, count);
    FAt += count;
    return part;
  }

 private:
  std::span<const std::uint8_t> FBytes;
  std::size_t FAt = 0;
};

std::string SystemError() { return std::strerror(errno); }

// Warnings about a journal that is not applied, said once a run for each journal.
bool FirstWarningFor(const std::string& path) {
  static std::mutex mutex;
  static std::set<std::string> warned;
  const std::lock_guard<std::mutex> lock(mutex);
  // insert reports true only when the path was not yet in the set, so later calls for the same
  // path return false; the mutex guards the set across threads.
  return warned.insert(path).second;
}

// The journal file's bytes; false with reason when it cannot be read whole.
bool ReadJournalFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                     std::string& reason) {
  // O_NOFOLLOW refuses a journal that is a symbolic link, and O_NONBLOCK keeps the open of a pipe
  // from blocking; the file type is checked right after.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > kMaxJournalBytes) {
    reason = fd < 0 ? SystemError() : "it is not a journal file";
    if (fd >= 0) ::close(fd);
    return false;
  }
  // The size was capped above, so a huge size reported by fstat never reaches this allocation.
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    // A read interrupted by a signal is retried. A zero or failing read ends the loop, so a file
    // that shrank shows up as got below the size.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got != bytes.size()) {
    reason = "it could not be read whole";
    return false;
  }
  return true;
}

TJournalRecovery Refuse(IMessages& messages, const std::string& database, const std::string& path,
                        const std::string& reason) {
  if (FirstWarningFor(path))
    messages.Warning("The journal " + path + " of " + database + " was not applied because " +
                     reason + ". Both files were left as they are.");
  return jrRefused;
}

// Puts the journal's bytes back into the database; the caller removes the journal.
TJournalRecovery ApplyToDatabase(IMessages& messages, const std::string& database,
                                 const std::string& path, const TJournal& journal) {
  // Opened without O_CREAT, so a missing database fails here instead of being created.
  const int fd = ::open(database.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const std::string reason = fd < 0 ? SystemError() : "it is not a file";
    if (fd >= 0) ::close(fd);
    messages.Error("Error: " + database + " could not be opened to put back the bytes saved in " +
                   path + " (" + reason + "); it is tried again the next time it is opened");
    return jrFailed;
  }
  // A write that is still running holds the lock; its journal is not a crash's.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return jrBusy;
  }
  // An in-place write keeps the size, so a journal written for 4096 bytes is refused against a
  // 4100-byte file.
  if (static_cast<std::uint64_t>(info.st_size) != journal.DatabaseSize) {
    ::close(fd);
    return Refuse(messages, database, path,
                  "it was written for a database of " + std::to_string(journal.DatabaseSize) +
                      " bytes, and the file now has " + std::to_string(info.st_size));
  }
  bool ok = ApplyJournalSpans(fd, journal);
  // errno is saved before close can overwrite it; when it is zero, the message falls back to EIO.
  const int error = errno;
  // close also releases the flock, and a failing close counts as a failed write-back.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    messages.Error("Error: the bytes saved in " + path + " could not be written back into " +
                   database + ": " + std::strerror(error != 0 ? error : EIO) +
                   "; it is tried again the next time it is opened");
    return jrFailed;
  }
  return jrApplied;
}

}  // namespace

// For example, "data.res" gives "data.res.journal"; WriteJournalFile adds ".tmp" to this for its
// temporary file.
std::string JournalPath(const std::string& database) { return database + ".journal"; }

std::vector<std::uint8_t> JournalBytes(const TJournal& journal) {
  std::vector<std::uint8_t> out(std::begin(kMagic), std::end(kMagic));
  PutLE(out, kVersion, 4);
  PutLE(out, journal.Spans.size(), 4);
  PutLE(out, journal.DatabaseSize, 8);
  for (const TJournalSpan& span : journal.Spans) {
    PutLE(out, span.Offset, 8);
    PutLE(out, span.Bytes.size(), 8);
    out.insert(out.end(), span.Bytes.begin(), span.Bytes.end());
  }
  // The checksum covers the magic, the header and every span, so a changed or missing byte
  // anywhere before it fails the check.
  PutLE(out, Crc32(out), 4);
  return out;
}

bool ParseJournal(std::span<const std::uint8_t> bytes, TJournal& journal, std::string& reason) {
  // Cleared first; if the loop fails later, the spans read so far stay in journal.
  journal = {};
  if (bytes.size() < kHeaderSize + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    reason = "it is not a journal or is cut short";
    return false;
  }
  // body leaves out the last 4 bytes, which hold the stored checksum, and the checksum is verified
  // before any header field is read.
  const auto body = bytes.first(bytes.size() - 4);
  TCursor crc(bytes.last(4));
  std::uint64_t stored = 0, version = 0, count = 0;
  TCursor in(body);
  in.Take(sizeof kMagic);
  if (!crc.Read(stored, 4) || stored != Crc32(body)) {
    reason = "its checksum does not match (it may be cut short)";
    return false;
  }
  // These three reads cannot run short, because body holds at least 24 bytes.
  in.Read(version, 4);
  in.Read(count, 4);
  in.Read(journal.DatabaseSize, 8);
  if (version != kVersion || count > kMaxSpans) {
    reason = "its version " + std::to_string(version) + " is not known";
    return false;
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint64_t offset = 0, length = 0;
    // length is checked against the bytes left before Take, and against the database as
    // DatabaseSize - offset, which cannot overflow. With size 100, offset 90 and length 20, the
    // check 20 > 10 refuses the span.
    if (!in.Read(offset, 8) || !in.Read(length, 8) || length > in.Left() ||
        offset > journal.DatabaseSize || length > journal.DatabaseSize - offset) {
      reason = "span " + std::to_string(i + 1) + " lies outside the database";
      return false;
    }
    const auto saved = in.Take(static_cast<std::size_t>(length));
    journal.Spans.push_back({offset, {saved.begin(), saved.end()}});
  }
  // count must account for the body exactly; extra checksummed bytes are refused as well.
  if (in.Left() != 0) {
    reason = "it holds bytes after its last span";
    return false;
  }
  return true;
}

bool WriteJournalFile(const std::string& database, const TJournal& journal, std::string& reason) {
  const std::string path = JournalPath(database);
  const std::string temporary = path + ".tmp";
  const std::vector<std::uint8_t> bytes = JournalBytes(journal);
  // O_TRUNC discards any temporary file left by an earlier failed attempt.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    reason = temporary + ": " + SystemError();
    return false;
  }
  // fsync runs before the rename, so the journal's name never points at bytes not yet on disk.
  bool ok = WriteAllAt(fd, bytes.data(), bytes.size(), 0) && ::fsync(fd) == 0;
  const int error = errno;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0 || !SyncFolderOf(path)) {
    // When the write and close succeeded, the failure came from the rename or the folder sync, so
    // the current errno is the reason; otherwise the saved error, or EIO, is used.
    reason = path + ": " + std::strerror(ok ? errno : (error != 0 ? error : EIO));
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool RemoveJournalFile(const std::string& database, std::string& reason) {
  const std::string path = JournalPath(database);
  // A journal that is already gone (ENOENT) counts as removed.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    reason = path + ": " + SystemError();
    return false;
  }
  // Not fatal when the folder cannot be synced: the database already holds the bytes
  // that a journal brought back by a power cut would restore or keep.
  SyncFolderOf(path);
  return true;
}

// Spans are written in order, so where two overlap the later one wins; one fsync covers them all.
bool ApplyJournalSpans(int fd, const TJournal& journal) {
  for (const TJournalSpan& span : journal.Spans)
    if (!WriteAllAt(fd, span.Bytes.data(), span.Bytes.size(), span.Offset)) return false;
  return ::fsync(fd) == 0;
}

TJournalRecovery RecoverJournal(const std::string& database, IMessages& messages) {
  const std::string path = JournalPath(database);
  struct stat info {};
  // lstat counts a dangling link as a journal, which the O_NOFOLLOW open then refuses instead of
  // ignoring it.
  if (::lstat(path.c_str(), &info) != 0) return jrNone;
  std::vector<std::uint8_t> bytes;
  std::string reason;
  TJournal journal;
  if (!ReadJournalFile(path, bytes, reason) || !ParseJournal(bytes, journal, reason))
    return Refuse(messages, database, path, reason);
  // jrBusy and jrFailed leave the journal for a later open, and jrRefused has already warned.
  const TJournalRecovery applied = ApplyToDatabase(messages, database, path, journal);
  if (applied != jrApplied) return applied;
  // The journal is removed only after the spans are synced into the database, so a crash in
  // between leaves a journal that is applied again at the next open.
  if (!RemoveJournalFile(database, reason)) {
    // The database holds its old bytes again: applying the journal once more is harmless.
    messages.Warning("The journal could not be removed (" + reason + ").");
  }
  messages.Information("An import into " + database +
                       " was interrupted; the bytes it had begun to overwrite were put back, "
                       "so the database is as it was before that import.");
  return jrApplied;
}

void SetJournalStepHook(TJournalStepHook hook) { gStepHook = hook; }

void JournalStep(const char* step) {
  // The hook is loaded once, so a hook cleared at the same moment is never called through null.
  if (const TJournalStepHook hook = gStepHook.load()) hook(step);
}

}  // namespace karvel
