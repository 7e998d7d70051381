// INI files read and written as the Windows profile functions do: section and key names
// match without regard to case, only the first of two sections (or keys) with one name
// is seen, and every byte the caller does not change stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karvel {

struct TIniResult {
  bool Ok = true;
  std::string Error;  // names the file and the reason, when not Ok
  explicit operator bool() const { return Ok; }
};

// Bound to a path; opening never fails and never creates the file. Each call reads the
// file anew; a missing or unreadable file reads as empty. Each write replaces the file
// through a temporary file in the same folder and a rename (permissions and owner kept;
// a link is written through), so a crash never leaves half a file. A write that changes
// nothing does not touch the file. A write fails, with "could not write FILE: reason",
// when the file is read-only (no owner write permission: the caller clears it first),
// cannot be read or written, or the entry is invalid (see ini::InvalidEntryReason).
// UTF-16 files (with a BOM) are read and written back in UTF-16; all others as bytes.
class TIniBatch;

class TIniFile {
 public:
  explicit TIniFile(std::string path) : FPath(std::move(path)) {}
  const std::string& Path() const { return FPath; }

  // "key=value" lines of the section, in file order; values trimmed, one pair of
  // enclosing quotes removed, each key carrying its first occurrence's value.
  // A missing file or section gives an empty listing. Comments (';'), lines without '='
  // and keys with an empty name are not listed. As the profile functions cut them, the
  // names fit a 16384-byte list (each with a zero, plus a final zero) and a value is cut
  // to 2047 bytes.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // key names only
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

  TIniResult WriteString(std::string_view section, std::string_view key, std::string_view value);
  TIniResult DeleteKey(std::string_view section, std::string_view key);
  TIniResult EraseSection(std::string_view section);

  // The file's text as the engine reads it: "" when missing or unreadable. Several reads
  // from one text see one state of the file.
  std::string ReadText() const;
  // Applies the batch's edits in their order and replaces the file once: the result is
  // byte for byte what the edits made one by one would give, but with one write and one
  // fsync, and a crash leaves the old file or the new one. Fails, changing nothing, when
  // an edit is invalid or the file cannot be written. A read-only file fails unless
  // clearReadOnly, which adds the owner's write permission when (and only when) the file
  // is about to be replaced.
  TIniResult WriteBatch(const TIniBatch& batch, bool clearReadOnly = false);

 private:
  std::string FPath;
};

// Edits gathered for one file, to be made in one step (TIniFile::WriteBatch).
class TIniBatch {
 public:
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void DeleteKey(std::string_view section, std::string_view key);
  // Deletes the key only while its value (as read) is exactly value, letter case included.
  void DeleteKeyIfValue(std::string_view section, std::string_view key, std::string_view value);
  bool Empty() const { return FEdits.empty(); }
  // Why the batch cannot be written ("" when it can): the first invalid entry's reason.
  std::string InvalidReason() const;
  // The text after every edit, in order.
  std::string Apply(std::string_view text) const;

 private:
  enum TEditKind { ekWrite, ekDelete, ekDeleteIfValue };
  struct TEdit {
    TEditKind Kind;
    std::string Section, Key, Value;
  };
  std::vector<TEdit> FEdits;
};

// The pure engine on the file's bytes, for tests and fuzzing. A UTF-8 BOM is kept and
// not part of the first line; lines end in LF or CRLF. The lines before the first section
// header form the section named "".
namespace ini {
// Why section/key/value cannot be written ("" when they can): a line break or zero
// byte anywhere, an empty key, a key holding '=' or beginning with ';', '[' or a UTF-8
// BOM. Such an entry would read back as other lines than the ones written.
std::string InvalidEntryReason(std::string_view section, std::string_view key,
                               std::string_view value);
std::vector<std::string> ReadSectionValues(std::string_view text, std::string_view section);
std::vector<std::string> ReadSection(std::string_view text, std::string_view section);
std::string ReadString(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view defaultValue);
// Each returns the new text; unchanged text when there is nothing to change or the entry
// is invalid. WriteString writes key and value without surrounding blanks; a changed
// value is replaced in place (the rest of its line kept), a new key goes after the
// section's last non-blank line, a new section at the end of the text. New lines take
// the text's first line ending, CRLF when it has none (the game's files come from
// Windows). DeleteKey removes the first line of the key, EraseSection the first section
// of the name with its header and all its lines.
std::string WriteString(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);
std::string DeleteKey(std::string_view text, std::string_view section, std::string_view key);
std::string EraseSection(std::string_view text, std::string_view section);
}  // namespace ini

// Value lookup in a listing: the text after the first '=' of the first line whose key
// equals key without regard to case; "" when none.
std::string ListingValue(const std::vector<std::string>& listing, std::string_view key);

}  // namespace karvel
