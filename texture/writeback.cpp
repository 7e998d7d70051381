#include "texture/writeback.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "pixwell/pixwell.h"
#include "platform/backup.h"
#include "platform/fileio.h"
#include "resdb/database.h"
#include "resdb/dbfile.h"
#include "resdb/journal.h"
#include "texture/payload.h"
#include "texture/picturesize.h"

namespace karvel {

using pixwell::Ref;
using pixwell::TTexture;

namespace {

constexpr const char* kSizeMismatch =
    "The width and height of the source image must match that of the destination image "
    "-EXACTLY-";

// What an entry's kind is written as.
struct TTarget {
  std::uint32_t Format;  // of the texture that is written
  std::uint32_t Code;    // at the payload
  std::uint32_t Block;   // 8 or 16; 0 for the raw 32-bit format
};

std::optional<TTarget> TargetOfKind(std::uint8_t kind) {
  if (kind == rkRaw) return TTarget{pixwell::D3DFMT_A8R8G8B8, kRawFormatCode, 0};
  if (!IsTextureKind(kind)) return std::nullopt;
  const std::uint32_t format = CompressedFormatOfIndex(kind - rkDXT1);
  return TTarget{format, format, BlockBytesOfCode(format)};
}

class TSilentMessages final : public IMessages {
 public:
  bool Show(TMsgKind, const std::string&) override { return true; }
};

// The smallest payload offset in the index after this one; none when no entry follows
// or the index cannot be read (a file of another extension has no known record size).
std::optional<std::int64_t> NextPayloadOffset(const std::string& database, std::int64_t offset) {
  const std::size_t dot = database.find_last_of('.');
  const TInfoHeaderFactory factory =
      InfoHeaderFactoryForExtension(dot == std::string::npos ? "" : database.substr(dot + 1));
  if (!factory) return std::nullopt;
  TResourceList entries;
  TSilentMessages silent;
  if (!LoadResourceIndex(database, factory, entries, silent)) return std::nullopt;
  std::optional<std::int64_t> next;
  for (const auto& entry : entries)
    if (entry->DataOffset > offset && (!next || entry->DataOffset < *next))
      next = entry->DataOffset;
  return next;
}

std::string KindText(const TTarget& target) {
  return target.Block == 0 ? "raw 32-bit"
                           : "DXT" + std::string(1, static_cast<char>(target.Code >> 24));
}

// The entry as the file holds it now: its payload header still carries the kind's code
// and a valid size, and the levels of its walk end before the next entry's payload and
// the end of the file. Messages name the entry and the database.
bool CheckEntry(IMessages& messages, const std::string& database, const TDXResource& resource,
                const TTarget& target, TPayloadHeader& header) {
  TReadOnlyFile file;
  if (!file.Open(database)) {
    messages.Plain("Could not open " + database + " for reading.");
    return false;
  }
  const std::string entry = "\"" + resource.Name + "\" in " + database;
  std::uint8_t bytes[kPayloadHeaderSize];
  std::string reason;
  if (resource.DataOffset < 0 ||
      file.ReadAt(static_cast<std::uint64_t>(resource.DataOffset), bytes) != sizeof bytes ||
      !ReadPayloadHeader(bytes, header)) {
    messages.Error("Error: the payload of " + entry + " cannot be read");
    return false;
  }
  if (header.FormatCode != target.Code) {
    messages.Error("Error: " + entry + " is no longer a " + KindText(target) +
                   " texture; the file has changed since it was listed");
    return false;
  }
  if (!CheckPayloadHeader(header, reason, true)) {
    messages.Error("Error: the payload header of " + entry + " is not valid: " + reason);
    return false;
  }
  struct stat info {};
  const std::uint64_t end = static_cast<std::uint64_t>(resource.DataOffset) + kPayloadHeaderSize +
                            PayloadSize(target.Block, header.Width, header.Height) - kLevelGap;
  const std::optional<std::int64_t> next = NextPayloadOffset(database, resource.DataOffset);
  if (::stat(database.c_str(), &info) != 0 || end > static_cast<std::uint64_t>(info.st_size) ||
      (next && end > static_cast<std::uint64_t>(*next))) {
    messages.Error("Error: the levels of " + entry + " would reach past " +
                   (next && end > static_cast<std::uint64_t>(*next) ? "the next entry's data"
                                                                    : "the end of the file") +
                   "; nothing was written");
    return false;
  }
  return true;
}

// Widens a picture to A8R8G8B8 (levels: all, or only level 0 when they are rebuilt).
bool Widen(TTextureOps& ops, Ref<TTexture>& texture, bool levelZeroOnly) {
  pixwell::D3DSURFACE_DESC desc;
  if (texture->GetLevelDesc(0, &desc) != pixwell::PW_OK) return false;
  Ref<TTexture> wide;
  if (!ops.CreateArgbTexture(wide, desc.Width, desc.Height, texture->GetLevelCount())) return false;
  const bool copied = levelZeroOnly ? ops.CopyTextureLevel(wide.Get(), texture.Get(), 0)
                                    : ops.CopyTextureLevels(wide.Get(), texture.Get());
  if (!copied) return false;
  texture = wide;
  return true;
}

// The picture, with its alpha picture merged when one exists, as a texture of the entry's
// size whose lower levels are built from level 0. Pictures of another size are refused
// from their headers, before they are decoded.
bool PreparePicture(TTextureOps& ops, const std::string& picture, const std::string& alpha,
                    const TPictureSize& size, Ref<TTexture>& prepared) {
  IMessages& messages = ops.Messages();
  const bool withAlpha = !alpha.empty() && IsPictureFile(alpha);
  if (const auto claimed = PictureFileSize(picture); claimed && *claimed != size) {
    messages.Error(kSizeMismatch);
    return false;
  }
  if (const auto claimed = withAlpha ? PictureFileSize(alpha) : std::nullopt;
      claimed && *claimed != size) {
    messages.Error(alpha + ": dimensions do not match with destination image");
    return false;
  }
  if (!ops.LoadImageOnTexture(prepared, picture)) return false;
  pixwell::D3DSURFACE_DESC desc;
  if (prepared->GetLevelDesc(0, &desc) != pixwell::PW_OK) return false;
  if (desc.Width != size.Width || desc.Height != size.Height) {
    messages.Error(kSizeMismatch);
    return false;
  }
  // Any picture that is not A8R8G8B8 gets an alpha channel when an alpha picture is to go
  // into it, so the alpha picture is never skipped; X8R8G8B8 always, for opaque alpha.
  const bool compressed = pixwell::IsCompressedFormat(desc.Format);
  if (desc.Format != pixwell::D3DFMT_A8R8G8B8 && (withAlpha || !compressed) &&
      !Widen(ops, prepared, withAlpha))
    return false;
  if (!withAlpha) return true;
  if (!ops.MergeAlphaImage(prepared.Get(), alpha)) return false;
  // The lower levels carry the merged alpha too: a cut-out stays cut out at a distance.
  return BD3DXFilterTexture(prepared.Get(), nullptr, 0, pixwell::D3DX_DEFAULT) == pixwell::PW_OK;
}

// The prepared picture in the entry's format, with exactly the levels of the walk.
bool ConvertToTarget(TTextureOps& ops, TTexture* prepared, const TTarget& target,
                     const TPictureSize& size, Ref<TTexture>& converted) {
  const auto levels = static_cast<std::uint32_t>(MipLevelCount(size.Width, size.Height));
  if (BD3DXCreateTexture(ops.Device(), size.Width, size.Height, levels, 0, target.Format,
                         pixwell::D3DPOOL_MANAGED, converted.Put()) != pixwell::PW_OK ||
      !ops.CopyTextureLevels(converted.Get(), prepared))
    return false;
  SaveStagingDds(converted.Get(), ImportCopyFileName());  // a copy to look at; not needed
  return true;
}

// The bytes that the levels of the walk are about to replace, one span a level.
bool SaveOldLevels(int fd, const std::vector<TPayloadLevel>& walk, std::uint64_t levelsAt,
                   TJournal& journal) {
  for (const TPayloadLevel& level : walk) {
    TJournalSpan& span = journal.Spans.emplace_back();
    span.Offset = levelsAt + level.Offset;
    span.Bytes.resize(level.Size);
    if (!ReadAllAt(fd, span.Bytes.data(), level.Size, span.Offset)) return false;
  }
  return true;
}

// The header checked before the conversion, read again through the descriptor that
// writes.
bool SameHeader(int fd, std::uint64_t base, const TPayloadHeader& expected) {
  std::uint8_t bytes[kPayloadHeaderSize];
  TPayloadHeader now;
  return ::pread(fd, bytes, sizeof bytes, static_cast<off_t>(base)) == sizeof bytes &&
         ReadPayloadHeader(bytes, now) && now.FormatCode == expected.FormatCode &&
         now.Width == expected.Width && now.Height == expected.Height;
}

bool WriteNewLevels(int fd, const std::vector<TPayloadLevel>& walk, std::uint64_t levelsAt,
                    TTexture* converted) {
  for (const TPayloadLevel& level : walk) {
    const std::uint64_t held =
        std::uint64_t{converted->LevelPitch(level.Index)} * converted->LevelRows(level.Index);
    if (held < level.Size ||
        !WriteAllAt(fd, converted->LevelBits(level.Index), level.Size, levelsAt + level.Offset)) {
      if (errno == 0) errno = EIO;
      return false;
    }
  }
  return ::fsync(fd) == 0;
}

// After a failed write (or a journal that cannot be removed): the old bytes go back now,
// and the journal goes once they are on disk; otherwise it stays for the next open.
std::string RollBack(int fd, const std::string& database, const TJournal& journal) {
  std::string reason;
  if (!ApplyJournalSpans(fd, journal))
    return "; its old bytes are put back from " + JournalPath(database) +
           " the next time it is opened";
  RemoveJournalFile(database, reason);
  return "; its old bytes were put back";
}

// Journals the old bytes of the walk, writes the new ones, then removes the journal.
bool JournalAndWrite(IMessages& messages, int fd, const std::string& database,
                     std::uint64_t databaseSize, const std::vector<TPayloadLevel>& walk,
                     std::uint64_t levelsAt, TTexture* converted) {
  TJournal journal;
  journal.DatabaseSize = databaseSize;
  std::string reason;
  if (!SaveOldLevels(fd, walk, levelsAt, journal)) {
    messages.Error("Error: " + database + " could not be read; nothing was written");
    return false;
  }
  if (!WriteJournalFile(database, journal, reason)) {
    messages.Error("Error: the journal " + JournalPath(database) +
                   " could not be written, so nothing was written (" + reason + ")");
    return false;
  }
  JournalStep("journal-written");
  errno = 0;
  if (!WriteNewLevels(fd, walk, levelsAt, converted)) {
    const std::string error = std::strerror(errno != 0 ? errno : EIO);
    messages.Error("Error: " + database + " could not be written: " + error +
                   RollBack(fd, database, journal));
    return false;
  }
  JournalStep("database-written");
  if (!RemoveJournalFile(database, reason)) {
    // A journal left behind would undo this import at the next open: undone now instead.
    messages.Error("Error: the journal could not be removed (" + reason + "), so the import into " +
                   database + " was undone" + RollBack(fd, database, journal));
    return false;
  }
  return true;
}

// Writes each level of the walk over the old level data, gaps untouched, with the old
// bytes journalled first. Every write, the fsyncs and the close are checked.
bool WriteLevels(IMessages& messages, const std::string& database, const TDXResource& resource,
                 const TPayloadHeader& expected, const TTarget& target, TTexture* converted) {
  const int fd = ::open(database.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    messages.Plain("Could not open " + database + " for reading.");
    return false;
  }
  // Advisory: other Karvel processes read with a shared lock, and leave a journal alone
  // while this lock is held.
  ::flock(fd, LOCK_EX | LOCK_NB);
  const auto base = static_cast<std::uint64_t>(resource.DataOffset);
  if (!SameHeader(fd, base, expected)) {
    ::close(fd);
    messages.Error("Error: \"" + resource.Name + "\" in " + database +
                   " has changed during the import; nothing was written");
    return false;
  }
  bool ok = JournalAndWrite(messages, fd, database, static_cast<std::uint64_t>(info.st_size),
                            LevelWalk(target.Block, expected.Width, expected.Height),
                            base + kPayloadHeaderSize, converted);
  const int error = errno;
  if (::close(fd) != 0 && ok) {
    messages.Error("Error: " + database +
                   " could not be written: " + std::strerror(errno != 0 ? errno : error));
    ok = false;
  }
  return ok;
}

}  // namespace

bool WriteTextureBack(TTextureOps& ops, const std::string& databaseFile,
                      const std::string& pictureFile, const std::string& alphaPictureFile,
                      const TDXResource& resource) {
  const std::optional<TTarget> target = TargetOfKind(resource.Kind);
  if (!target || !IsPictureFile(pictureFile)) return false;
  IMessages& messages = ops.Messages();
  // A journal left by an interrupted import is put back before this one reads anything.
  if (const TJournalRecovery found = RecoverJournal(databaseFile, messages);
      found != jrNone && found != jrApplied) {
    messages.Error("Error: nothing was written to " + databaseFile + " while the journal " +
                   JournalPath(databaseFile) + " is there");
    return false;
  }
  TPayloadHeader header;
  if (!CheckEntry(messages, databaseFile, resource, *target, header)) return false;
  const TPictureSize size{static_cast<std::uint32_t>(header.Width),
                          static_cast<std::uint32_t>(header.Height)};
  Ref<TTexture> prepared, converted;
  if (!PreparePicture(ops, pictureFile, alphaPictureFile, size, prepared) ||
      !ConvertToTarget(ops, prepared.Get(), *target, size, converted))
    return false;
  prepared.Reset();
  // The backup is in place before the first byte is written, or nothing is written.
  if (const TBackupResult backup = BackupOnce(databaseFile); !backup) {
    messages.Error("Error: the backup " + BackupPath(databaseFile) +
                   " could not be made, so nothing was written (" + backup.Error + ")");
    return false;
  }
  return WriteLevels(messages, databaseFile, resource, header, *target, converted.Get());
}

}  // namespace karvel
