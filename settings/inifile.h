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
// file anew; each write replaces it through a temporary file in the same folder and a
// rename (permissions kept), so a crash never leaves half a file.
class TIniFile {
 public:
  explicit TIniFile(std::string path) : FPath(std::move(path)) {}
  const std::string& Path() const { return FPath; }

  // "key=value" lines of the section, in file order; values trimmed, one pair of
  // enclosing quotes removed, each key carrying its first occurrence's value.
  // A missing file or section gives an empty listing.
  std::vector<std::string> ReadSectionValues(std::string_view section) const;
  std::vector<std::string> ReadSection(std::string_view section) const;  // key names only
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;

  TIniResult WriteString(std::string_view section, std::string_view key, std::string_view value);
  TIniResult DeleteKey(std::string_view section, std::string_view key);
  TIniResult EraseSection(std::string_view section);

 private:
  std::string FPath;
};

// The pure engine on the file's bytes, for tests and fuzzing.
namespace ini {
std::vector<std::string> ReadSectionValues(std::string_view text, std::string_view section);
std::vector<std::string> ReadSection(std::string_view text, std::string_view section);
std::string ReadString(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view defaultValue);
// Each returns the new text; unchanged text when there is nothing to change.
std::string WriteString(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);
std::string DeleteKey(std::string_view text, std::string_view section, std::string_view key);
std::string EraseSection(std::string_view text, std::string_view section);
}  // namespace ini

// Value lookup in a listing: the text after the first '=' of the first line whose key
// equals key without regard to case; "" when none.
std::string ListingValue(const std::vector<std::string>& listing, std::string_view key);

}  // namespace karvel
