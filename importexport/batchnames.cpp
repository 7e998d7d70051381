/*
 * Turns the names a batch file gives into the forms the game's files use, refusing any that would
 * reach outside their folders. Entry names go from UTF-8 to windows-1252 one code point at a time,
 * through NextCodePoint and Cp1252Byte. Image names are trimmed, made slash-separated and
 * normalized, then looked up without regard to letter case under the batch file's folder. Database
 * entries are found by one scan of the index, in which an exact name match overrides the first
 * match found without regard to case.
 */
#include "importexport/batchnames.h"

#include <vector>

#include "platform/paths.h"
#include "resdb/dbfile.h"
#include "texture/bitmap.h"

namespace karvel {
namespace {

// Code points of windows-1252 bytes 0x80 to 0x9F; the five unassigned bytes map to the
// C1 control of the same value, as Windows converts them.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Below 0x80, and from 0xA0 to 0xFF, windows-1252 bytes equal their code points; any other code
// point is searched in the table, where index i gives byte 0x80 + i.
std::optional<char> Cp1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == c) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

// Decodes one UTF-8 sequence; none for a malformed one. libxml2 hands out valid UTF-8,
// but the check costs nothing.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& pos) {
  // The caller ensures pos < size; pos is left past the whole sequence, or past the last byte read
  // on failure.
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  // A continuation byte as lead gives -1; leads above 0xF4 and sequences cut short by the end are
  // refused.
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4 || pos + static_cast<std::size_t>(extra) > text.size())
    return std::nullopt;
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. "é" = C3
  // A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
  char32_t c = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  return c;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Both a drive letter with ':' and a leading '/' count; after slashing, "\\host\x" also begins
// with '/'.
bool IsAbsolute(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || (!path.empty() && path.front() == '/');
}

// The path's parts without "." and empty parts, ".." taken back; false when a ".."
// would climb above the start.
bool NormalParts(std::string_view path, std::string& out) {
  // "a/./b/../c" gives "a/c"; "a/.." gives "" and true; "../x" gives false.
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Climbing above the start is refused even when later parts would come back inside.
      if (parts.empty()) return false;
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // Appends to out without clearing it.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return true;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  // Each code point gives one byte, so the output is never longer than the input.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::optional<char32_t> c = NextCodePoint(utf8, pos);
    // The first bad sequence or unwritable character makes the whole result none.
    if (!c) return std::nullopt;
    const std::optional<char> byte = Cp1252Byte(*c);
    if (!byte) return std::nullopt;
    out += *byte;
  }
  return out;
}

bool IsPlainBaseName(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name != "." && name != "..";
}

TBatchImagePaths ResolveBatchImage(const std::string& baseFolder, std::string_view imageName) {
  TBatchImagePaths paths;
  // A name of only XML whitespace is treated as empty.
  const std::string written(Trimmed(imageName));
  if (written.empty()) return paths;
  const std::string slashed = SlashPath(written);
  std::string relative;
  // Checked before normalizing, so "/a/../b" is refused as absolute rather than as leading out.
  if (IsAbsolute(slashed)) {
    paths.Problem = "the image name \"" + written +
                    "\" is an absolute path; it must be relative to the batch file's folder";
  } else if (!NormalParts(slashed, relative)) {
    paths.Problem = "the image name \"" + written + "\" leads out of the batch file's folder";
  }
  // A name that normalizes to nothing, such as "a/..", gives empty paths with no Problem.
  if (!paths.Problem.empty() || relative.empty()) return paths;
  // Batch files are written on Windows, where letter case does not matter.
  paths.Picture = ResolveCaseInsensitive(baseFolder + relative);
  // The alpha name is derived from the unresolved path, then resolved on its own.
  paths.Alpha = ResolveCaseInsensitive(AlphaFileName(baseFolder + relative));
  return paths;
}

std::unique_ptr<TDXResource> FindBatchResource(const std::string& path, const std::string& name,
                                               const TInfoHeaderFactory& newInfoHeader,
                                               IMessages& messages) {
  TReadOnlyFile file;
  if (!file.Open(path)) {
    messages.Error("Error: cannot open " + path + " for reading.");
    return nullptr;
  }
  const auto reader = newInfoHeader ? newInfoHeader() : nullptr;
  // A missing factory or reader gives null without a message.
  if (!reader) return nullptr;
  // A database may hold both "Logo" and "logo": the exact one wins wherever it is.
  std::unique_ptr<TDXResource> found;
  // Each Next fills the reader's fields for one index record; Name and DataOffset are read from
  // it.
  TIndexCursor cursor(file, *reader);
  while (cursor.Next()) {
    const bool exact = reader->Name == name;
    // Only the first case-insensitive match is kept; an exact match replaces it and ends the scan.
    // Searching "Logo" over "LOGO", "logo", "Logo" keeps "LOGO", skips "logo", then takes "Logo".
    if (!exact && (found || !EqualsAsciiNoCase(reader->Name, name))) continue;
    found =
        std::make_unique<TDXResource>(reader->Name, static_cast<std::int32_t>(reader->DataOffset));
    if (exact) break;
  }
  // Only the chosen entry is classified, after the scan, on the still open file.
  if (found) ClassifyAt(file, *found);
  return found;
}

}  // namespace karvel
