// TIniFile: the engine of iniengine.cpp bound to a file. Reads never fail (a missing or
// unreadable file reads as empty); writes go through a temporary file and a rename.
#include "settings/inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/casefold.h"

namespace karvel {
namespace {

// A file's text for the engine. UTF-16 files (the profile functions read them too) are
// held as UTF-8 with a UTF-8 BOM while the engine works on them, then written back in
// their own encoding.
enum TEncoding { enBytes, enUtf16Le, enUtf16Be };

struct TFileText {
  bool Exists = false;
  bool Missing = false;  // no such file: a write creates it
  std::string Error;     // why a file that is there could not be read
  TEncoding Encoding = enBytes;
  bool Lossless = true;  // false: UTF-16 that does not survive a round trip
  std::string Text;
  struct stat Info {};
};

// UTF-16 bytes after the BOM to UTF-8; what cannot be decoded becomes U+FFFD and clears
// lossless.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian, bool& lossless) {
  std::string out = "\xEF\xBB\xBF";
  lossless = bytes.size() % 2 == 0;
  auto unit = [&](std::size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + (bigEndian ? 0 : 1)]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  const std::size_t count = bytes.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
      lossless = false;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// UTF-8 text (with its BOM) back to UTF-16 bytes with a BOM; nullopt when the text is not
// valid UTF-8.
std::optional<std::string> EncodeUtf16(std::string_view text, bool bigEndian) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](char32_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t len = lead < 0x80         ? 1
                            : (lead >> 5) == 6  ? 2
                            : (lead >> 4) == 14 ? 3
                            : (lead >> 3) == 30 ? 4
                                                : 0;
    if (len == 0 || pos + len > text.size()) return std::nullopt;
    char32_t c = len == 1 ? lead : lead & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
      const auto next = static_cast<unsigned char>(text[pos + i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
    pos += len;
  }
  return out;
}

// Reads the whole file. Only a regular file is read: a FIFO or a device in its place
// would block or never end.
TFileText ReadFileText(const std::string& path) {
  TFileText file;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    file.Missing = errno == ENOENT;
    file.Error = std::strerror(errno);
    return file;
  }
  std::string bytes;
  ssize_t got = 0;
  if (fstat(fd, &file.Info) != 0) {
    got = -1;
  } else if (!S_ISREG(file.Info.st_mode)) {
    file.Error = "not a regular file";
  } else {
    char buffer[65536];
    while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
      if (got > 0) bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  if (got < 0) file.Error = std::strerror(errno);
  close(fd);
  if (!file.Error.empty()) return file;
  file.Exists = true;
  const std::string_view view(bytes);
  if (view.substr(0, 2) == "\xFF\xFE" || view.substr(0, 2) == "\xFE\xFF") {
    file.Encoding = view[0] == '\xFF' ? enUtf16Le : enUtf16Be;
    file.Text = DecodeUtf16(view.substr(2), file.Encoding == enUtf16Be, file.Lossless);
  } else {
    file.Text = std::move(bytes);
  }
  return file;
}

TIniResult Failure(const std::string& path, const std::string& reason) {
  return TIniResult{false, "could not write " + path + ": " + reason};
}

// A unique name beside the target, so the rename stays on one file system.
int CreateTemporary(const std::string& target, std::string& name) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path path(target);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() + "/" : "";
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Short, so that it fits wherever the file's own name fits.
    name = folder + ".ini" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
    // 0666 lets the umask decide the mode of a new file, as for any file created.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

TIniResult WriteAtomically(const std::string& path, const std::string& target,
                           std::string_view bytes, const struct stat* original) {
  std::string temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return Failure(path, std::strerror(errno));
  bool ok = WriteAll(fd, bytes);
  if (ok && original != nullptr) {
    // Keeps the owner when run as root; for anyone else the owner is already right. The
    // mode comes after, since a change of owner clears set-id bits.
    [[maybe_unused]] const int ignored = fchown(fd, original->st_uid, original->st_gid);
    ok = fchmod(fd, original->st_mode & 07777) == 0;
  }
  ok = ok && fsync(fd) == 0;
  const int error = errno;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), target.c_str()) != 0) {
    const int reason = ok ? errno : error;
    unlink(temporary.c_str());
    return Failure(path, std::strerror(reason));
  }
  return TIniResult{};
}

// A link to the INI file is written through: the file it leads to is replaced, not the
// link.
std::string WriteTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  std::error_code ec;
  const auto real = std::filesystem::canonical(path, ec);
  return ec ? path : real.string();
}

TIniResult Modify(const std::string& path,
                  const std::function<std::string(std::string_view)>& change,
                  bool clearReadOnly = false) {
  const std::string target = WriteTarget(path);
  TFileText file = ReadFileText(target);
  if (!file.Exists && !file.Missing) return Failure(path, file.Error);
  const std::string text = change(file.Text);
  if (file.Exists && text == file.Text) return TIniResult{};  // nothing to change: no write
  if (!file.Exists && text.empty()) return TIniResult{};      // nothing to create
  if (!file.Lossless) return Failure(path, "the file is not valid UTF-16 text");
  if (file.Exists && (file.Info.st_mode & S_IWUSR) == 0 && clearReadOnly &&
      chmod(target.c_str(), (file.Info.st_mode & 07777) | S_IWUSR) == 0)
    file.Info.st_mode |= S_IWUSR;  // the replacement is writable too
  if (file.Exists && (file.Info.st_mode & S_IWUSR) == 0)
    return Failure(path, "the file is read-only");
  if (file.Exists && access(target.c_str(), W_OK) != 0) return Failure(path, std::strerror(errno));
  if (file.Encoding == enBytes)
    return WriteAtomically(path, target, text, file.Exists ? &file.Info : nullptr);
  const auto bytes = EncodeUtf16(text, file.Encoding == enUtf16Be);
  if (!bytes) return Failure(path, "the text is not valid UTF-8 and cannot be stored as UTF-16");
  return WriteAtomically(path, target, *bytes, &file.Info);
}

}  // namespace

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
  return ini::ReadSectionValues(ReadFileText(FPath).Text, section);
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  return ini::ReadSection(ReadFileText(FPath).Text, section);
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  return ini::ReadString(ReadFileText(FPath).Text, section, key, defaultValue);
}

TIniResult TIniFile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value) {
  if (auto reason = ini::InvalidEntryReason(section, key, value); !reason.empty())
    return Failure(FPath, reason);
  return Modify(FPath,
                [&](std::string_view text) { return ini::WriteString(text, section, key, value); });
}

TIniResult TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  return Modify(FPath, [&](std::string_view text) { return ini::DeleteKey(text, section, key); });
}

TIniResult TIniFile::EraseSection(std::string_view section) {
  return Modify(FPath, [&](std::string_view text) { return ini::EraseSection(text, section); });
}

std::string TIniFile::ReadText() const { return ReadFileText(FPath).Text; }

TIniResult TIniFile::WriteBatch(const TIniBatch& batch, bool clearReadOnly) {
  if (auto reason = batch.InvalidReason(); !reason.empty()) return Failure(FPath, reason);
  if (batch.Empty()) return TIniResult{};
  return Modify(
      FPath, [&](std::string_view text) { return batch.Apply(text); }, clearReadOnly);
}

std::string ListingValue(const std::vector<std::string>& listing, std::string_view key) {
  for (const auto& line : listing) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && EqualsNoCase(std::string_view(line).substr(0, eq), key))
      return line.substr(eq + 1);
  }
  return std::string();
}

}  // namespace karvel
