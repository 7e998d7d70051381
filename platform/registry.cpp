#include "platform/registry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/casefold.h"
#include "platform/paths.h"
#include "platform/steam.h"

namespace karvel {
namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The registry holds UTF-16. A string ends at its first NUL, as Windows programs read
// it; a surrogate without its partner becomes U+FFFD.
std::string Utf16ToUtf8(const std::u16string& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

// One escape after a backslash at text[pos] (pos on the character after it), as Wine
// writes them: \a \b \e \f \n \r \t \v, \x with 1 to 4 hex digits, up to 3 octal digits,
// and any other character standing for itself.
char16_t ParseEscape(std::string_view text, std::size_t& pos) {
  const char c = text[pos++];
  switch (c) {
    case 'a':
      return u'\a';
    case 'b':
      return u'\b';
    case 'e':
      return 0x1B;
    case 'f':
      return u'\f';
    case 'n':
      return u'\n';
    case 'r':
      return u'\r';
    case 't':
      return u'\t';
    case 'v':
      return u'\v';
    default:
      break;
  }
  unsigned value = 0;
  if (c == 'x') {
    int digits = 0;
    for (; digits < 4 && pos < text.size() && HexValue(text[pos]) >= 0; ++digits, ++pos)
      value = value * 16 + static_cast<unsigned>(HexValue(text[pos]));
    return digits == 0 ? u'x' : static_cast<char16_t>(value);
  }
  if (c >= '0' && c <= '7') {
    value = static_cast<unsigned>(c - '0');
    for (int digits = 1; digits < 3 && pos < text.size() && text[pos] >= '0' && text[pos] <= '7';
         ++digits, ++pos)
      value = value * 8 + static_cast<unsigned>(text[pos] - '0');
    return static_cast<char16_t>(value);
  }
  return static_cast<unsigned char>(c);  // a raw byte is a Latin-1 character, as Wine reads it
}

// Decodes escaped text from pos up to the first unescaped endChar and moves pos past it.
// nullopt when endChar never comes.
std::optional<std::string> ParseEscaped(std::string_view text, std::size_t& pos, char endChar) {
  std::u16string units;
  while (pos < text.size() && text[pos] != endChar) {
    if (text[pos] != '\\') {
      units += static_cast<char16_t>(static_cast<unsigned char>(text[pos++]));
    } else if (++pos < text.size()) {
      units += ParseEscape(text, pos);
    }
  }
  if (pos >= text.size()) return std::nullopt;
  ++pos;
  return Utf16ToUtf8(units);
}

std::string_view TrimLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  return line;
}

std::string_view StripSeparators(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

// The 32-bit view of a Software key: Software\Wow6432Node\...; "" for other keys.
std::string WowPath(std::string_view path) {
  const std::size_t sep = path.find('\\');
  const std::string_view first = path.substr(0, sep);
  if (!EqualsNoCase(first, "Software")) return std::string();
  const std::string_view rest = sep == std::string_view::npos ? "" : path.substr(sep + 1);
  if (EqualsNoCase(rest.substr(0, rest.find('\\')), "Wow6432Node")) return std::string();
  std::string wow = std::string(first) + "\\Wow6432Node";
  if (!rest.empty()) wow += "\\" + std::string(rest);
  return wow;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Most key lines of a large file can be told apart from the wanted path within a few
// characters, without decoding them: false when the escaped path raw (after its '[')
// certainly differs from the ASCII path wanted, true when decoding must decide.
bool MayMatch(std::string_view raw, std::string_view wanted) {
  if (raw.substr(0, 2) == "\\\\") return true;  // leading separators: let decoding decide
  std::size_t i = 0;
  for (std::size_t pos = 0; pos < raw.size() && i < wanted.size(); ++pos, ++i) {
    const char c = raw[pos];
    if (c == ']') return false;
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    if (c == '\\' && (pos + 1 >= raw.size() || raw[++pos] != '\\')) return true;
    if (AsciiLower(c) != AsciiLower(wanted[i])) return false;
  }
  return true;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Walks a system.reg line by line and keeps only the wanted key: a real file holds tens
// of megabytes of other keys, so nothing else is stored and the walk stops as soon as no
// later line can change the answer.
class TKeyScanner {
 public:
  explicit TKeyScanner(std::string_view keyPath)
      : FPlainPath(StripSeparators(keyPath)),
        FWowPath(WowPath(FPlainPath)),
        FAsciiPaths(IsAscii(FPlainPath)) {}

  // Takes the next line without its line feed; false once the answer is known.
  bool Feed(std::string_view line);
  std::optional<TRegistryKey> Result() const;

 private:
  enum TTarget { tgNone, tgPlain, tgWow };
  bool FeedKeyLine(std::string_view line);
  void FeedValueLine(std::string_view line);

  std::string FPlainPath;
  std::string FWowPath;
  bool FAsciiPaths;
  bool FHeaderSeen = false;
  bool FNotRegistry = false;
  bool FContinued = false;
  TTarget FCollecting = tgNone;
  std::optional<TRegistryKey> FPlain;
  std::optional<TRegistryKey> FWow;
};

bool TKeyScanner::Feed(std::string_view raw) {
  std::string_view line = TrimLine(raw);
  if (!FHeaderSeen) {
    if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    FHeaderSeen = line == kHeader;
    FNotRegistry = !FHeaderSeen;
    return FHeaderSeen;
  }
  const bool continued = FContinued;
  // Only hex data is split over lines, each part but the last ending in a backslash;
  // a string value always ends with its closing quote.
  FContinued = !line.empty() && line.back() == '\\' &&
               (continued || line.front() == '"' || line.front() == '@');
  if (continued || line.empty()) return true;
  if (line.front() == '[') return FeedKeyLine(line);
  if (FCollecting != tgNone && (line.front() == '"' || line.front() == '@')) FeedValueLine(line);
  return true;
}

bool TKeyScanner::FeedKeyLine(std::string_view line) {
  if (FCollecting == tgPlain) return false;  // the plain key is complete and wins
  FCollecting = tgNone;
  const std::string_view raw = line.substr(1);
  if (FAsciiPaths && !MayMatch(raw, FPlainPath) && (FWowPath.empty() || !MayMatch(raw, FWowPath)))
    return true;
  std::size_t pos = 1;
  const auto path = ParseEscaped(line, pos, ']');
  if (!path) return true;
  const std::string_view name = StripSeparators(*path);
  if (!FPlain && EqualsNoCase(name, FPlainPath)) {
    FPlain.emplace();
    FCollecting = tgPlain;
  } else if (!FWow && !FWowPath.empty() && EqualsNoCase(name, FWowPath)) {
    FWow.emplace();
    FCollecting = tgWow;
  }
  return true;
}

void TKeyScanner::FeedValueLine(std::string_view line) {
  std::size_t pos = 1;
  std::optional<std::string> name = std::string();  // "@" is the default value
  if (line.front() == '"') name = ParseEscaped(line, pos, '"');
  auto skipBlanks = [&] {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  };
  skipBlanks();
  if (!name || pos >= line.size() || line[pos] != '=') return;
  ++pos;
  skipBlanks();
  // dword:, hex:, hex(n): and str(n): values are not plain strings: they do not exist.
  if (pos >= line.size() || line[pos] != '"') return;
  ++pos;
  auto value = ParseEscaped(line, pos, '"');
  if (!value) return;
  TRegistryKey& key = FCollecting == tgPlain ? *FPlain : *FWow;
  if (!key.ReadString(*name)) key.Values.emplace_back(std::move(*name), std::move(*value));
}

std::optional<TRegistryKey> TKeyScanner::Result() const {
  if (FNotRegistry || !FHeaderSeen) return std::nullopt;
  return FPlain ? FPlain : FWow;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::optional<std::string> TRegistryKey::ReadString(std::string_view name) const {
  for (const auto& [valueName, value] : Values) {
    if (EqualsNoCase(valueName, name)) return value;
  }
  return std::nullopt;
}

std::optional<TRegistryKey> FindKeyInRegText(std::string_view regText, std::string_view keyPath) {
  if (StripSeparators(keyPath).empty()) return std::nullopt;
  TKeyScanner scanner(keyPath);
  while (!regText.empty()) {
    const std::size_t end = regText.find('\n');
    if (!scanner.Feed(regText.substr(0, end))) break;
    regText.remove_prefix(end == std::string_view::npos ? regText.size() : end + 1);
  }
  return scanner.Result();
}

TWineRegistry TWineRegistry::FromEnvironment(const TEnvironment& env) {
  std::vector<std::string> candidates;
  if (env.WinePrefix) candidates.push_back(*env.WinePrefix);
  if (!env.Home.empty()) candidates.push_back(env.Home + "/.wine");
  for (const std::string& library : SteamLibraries(env)) {
    for (const char* appId : {"6920", "6980"})
      candidates.push_back(library + "steamapps/compatdata/" + appId + "/pfx");
  }
  // WINEPREFIX may name ~/.wine or a Proton prefix again: keep each prefix once.
  return TWineRegistry(ExistingFoldersOnce(candidates));
}

std::optional<TRegistryKey> TWineRegistry::OpenKey(std::string_view keyPath) const {
  if (StripSeparators(keyPath).empty()) return std::nullopt;
  for (const auto& prefix : FPrefixes) {
    const std::string path = WithSlash(prefix) + "system.reg";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;  // a FIFO would block
    std::ifstream file(path, std::ios::binary);
    if (!file) continue;
    TKeyScanner scanner(keyPath);
    std::string line;
    while (std::getline(file, line) && scanner.Feed(line)) {
    }
    if (auto key = scanner.Result()) {
      key->Prefix = WithSlash(prefix);
      return key;
    }
  }
  return std::nullopt;
}

}  // namespace karvel
