// The pure INI engine: every operation works on the file's bytes and splices the few
// bytes it changes, so comments, blank lines, order, line endings and a BOM survive.
#include <algorithm>
#include <map>

#include "platform/casefold.h"
#include "settings/inifile.h"

namespace karvel {
namespace {

// The profile functions read the key list through a 16384-byte buffer and one value
// through a 2048-byte buffer; longer text is cut as they cut it.
constexpr std::size_t kKeyListBuffer = 16384;
constexpr std::size_t kValueBuffer = 2048;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// ^Z counts as a blank: DOS editors end files with it.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum TLineKind { lkBlank, lkComment, lkHeader, lkKey, lkOther };

struct TLine {
  std::size_t Begin = 0;  // first byte of the line
  std::size_t End = 0;    // its line feed, or the end of the text
  std::size_t Next = 0;   // first byte of the next line
  TLineKind Kind = lkBlank;
  std::string_view Name;       // section or key name, without surrounding blanks
  std::size_t ValueBegin = 0;  // the key's value, without surrounding blanks
  std::size_t ValueEnd = 0;
};

std::size_t BodyStart(std::string_view text) {
  return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

void Classify(std::string_view text, TLine& line) {
  const std::string_view raw = text.substr(line.Begin, line.End - line.Begin);
  const std::string_view content = Trim(raw);
  const std::size_t offset = line.Begin + static_cast<std::size_t>(content.data() - raw.data());
  if (content.empty()) {
    line.Kind = lkBlank;
  } else if (const std::size_t close = content.rfind(']');
             content.front() == '[' && close != std::string_view::npos) {
    line.Kind = lkHeader;  // the name runs to the last ']', as the profile reader takes it
    line.Name = Trim(content.substr(1, close - 1));
  } else if (content.front() == ';') {
    line.Kind = lkComment;
  } else if (const std::size_t eq = content.find('='); eq == std::string_view::npos) {
    line.Kind = lkOther;  // a line without '=' is no key
  } else {
    line.Kind = lkKey;
    line.Name = Trim(content.substr(0, eq));
    const std::string_view value = Trim(content.substr(eq + 1));
    line.ValueBegin = value.empty()
                          ? offset + eq + 1
                          : offset + static_cast<std::size_t>(value.data() - content.data());
    line.ValueEnd = line.ValueBegin + value.size();
  }
}

// The first section of a name: its header (none for the lines before the first header,
// which form the section named "") and the lines up to the next header.
struct TSection {
  bool Found = false;
  bool HasHeader = false;
  TLine Header;
  std::size_t BodyBegin = 0;
  std::size_t End = 0;
  std::vector<TLine> Body;
};

TSection FindSection(std::string_view text, std::string_view name) {
  const std::string_view wanted = Trim(name);
  TSection section;
  bool inside = wanted.empty();
  section.Found = inside;
  section.BodyBegin = BodyStart(text);
  for (std::size_t pos = section.BodyBegin; pos < text.size();) {
    TLine line;
    line.Begin = pos;
    line.End = std::min(text.find('\n', pos), text.size());
    line.Next = line.End < text.size() ? line.End + 1 : line.End;
    Classify(text, line);
    pos = line.Next;
    if (line.Kind == lkHeader) {
      if (inside) {
        section.End = line.Begin;
        return section;
      }
      if (EqualsNoCase(line.Name, wanted)) {
        inside = section.Found = section.HasHeader = true;
        section.Header = line;
        section.BodyBegin = line.Next;
      }
    } else if (inside) {
      section.Body.push_back(line);
    }
  }
  section.End = text.size();
  return section;
}

const TLine* FindKey(const TSection& section, std::string_view key) {
  const std::string_view wanted = Trim(key);
  for (const auto& line : section.Body) {
    if (line.Kind == lkKey && EqualsNoCase(line.Name, wanted)) return &line;
  }
  return nullptr;
}

// As the profile reader returns a value: one pair of matching enclosing quotes removed,
// then cut to what fits its buffer with the terminating zero.
std::string ValueText(std::string_view raw) {
  if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
    raw = raw.substr(1, raw.size() - 2);
  return std::string(raw.substr(0, kValueBuffer - 1));
}

std::string RawValue(std::string_view text, const TLine& line) {
  return std::string(text.substr(line.ValueBegin, line.ValueEnd - line.ValueBegin));
}

// New lines take the file's own line ending (the first one found); a new or one-line
// file gets CRLF, as the game's Windows tools write it.
std::string LineEnding(std::string_view text) {
  const std::size_t lf = text.find('\n');
  if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r')) return "\n";
  return "\r\n";
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string Splice(std::string_view text, std::size_t begin, std::size_t end,
                   std::string_view insert) {
  std::string out;
  out.reserve(text.size() + insert.size());
  out.append(text.substr(0, begin)).append(insert).append(text.substr(end));
  return out;
}

std::string AddKeyLine(std::string_view text, const TSection& section, const std::string& entry) {
  const std::string eol = LineEnding(text);
  const TLine* anchor = section.HasHeader ? &section.Header : nullptr;
  for (const auto& line : section.Body) {
    if (line.Kind != lkBlank) anchor = &line;
  }
  if (anchor == nullptr) return Splice(text, section.BodyBegin, section.BodyBegin, entry + eol);
  if (anchor->Next == anchor->End)  // the last line, without a line ending
    return Splice(text, anchor->End, anchor->End, eol + entry);
  return Splice(text, anchor->Next, anchor->Next, entry + eol);
}

std::string AddSection(std::string_view text, std::string_view section, const std::string& entry) {
  const std::string eol = LineEnding(text);
  std::string out(text);
  if (out.size() > BodyStart(text) && out.back() != '\n') out += eol;
  out.append("[").append(section).append("]").append(eol).append(entry).append(eol);
  return out;
}

}  // namespace

namespace ini {

std::string InvalidEntryReason(std::string_view section, std::string_view key,
                               std::string_view value) {
  const std::string_view name = Trim(key);
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
    return "a section, key or value cannot hold a line break or a zero byte";
  if (name.empty()) return "the key name is empty";
  if (name.find('=') != std::string_view::npos) return "a key name cannot hold '='";
  if (name.front() == ';' || name.front() == '[') return "a key name cannot begin with ';' or '['";
  if (name.substr(0, kUtf8Bom.size()) == kUtf8Bom)  // at the top of a file it is no name
    return "a key name cannot begin with a byte order mark";
  return std::string();
}

std::vector<std::string> ReadSection(std::string_view text, std::string_view section) {
  const TSection found = FindSection(text, section);
  std::vector<std::string> names;
  // Each name takes its length plus a zero in the buffer, and the list ends with one more
  // zero: the name that does not fit is cut, a name with no room left is dropped.
  std::size_t room = kKeyListBuffer;
  for (const auto& line : found.Body) {
    if (line.Kind != lkKey || line.Name.empty()) continue;
    if (room <= 2) break;
    const std::string_view name = line.Name.substr(0, room - 2);
    names.emplace_back(name);
    room -= name.size() + 1;
    if (room < 2) break;
  }
  return names;
}

std::vector<std::string> ReadSectionValues(std::string_view text, std::string_view section) {
  const TSection found = FindSection(text, section);
  std::map<std::string, std::string> firstValue;
  for (const auto& line : found.Body) {
    if (line.Kind == lkKey) firstValue.emplace(FoldCase(line.Name), RawValue(text, line));
  }
  std::vector<std::string> listing;
  for (auto& name : ReadSection(text, section)) {
    const auto it = firstValue.find(FoldCase(name));
    listing.push_back(name + "=" + (it == firstValue.end() ? "" : ValueText(it->second)));
  }
  return listing;
}

std::string ReadString(std::string_view text, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
  const TSection found = FindSection(text, section);
  if (!found.Found) return std::string(defaultValue);
  const TLine* line = FindKey(found, key);
  return line == nullptr ? std::string(defaultValue) : ValueText(RawValue(text, *line));
}

std::string WriteString(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
  if (!InvalidEntryReason(section, key, value).empty()) return std::string(text);
  const std::string_view newValue = Trim(value);
  const std::string entry = std::string(Trim(key)) + "=" + std::string(newValue);
  const TSection found = FindSection(text, section);
  if (!found.Found) return AddSection(text, Trim(section), entry);
  const TLine* line = FindKey(found, key);
  if (line == nullptr) return AddKeyLine(text, found, entry);
  if (RawValue(text, *line) == newValue) return std::string(text);
  return Splice(text, line->ValueBegin, line->ValueEnd, newValue);
}

std::string DeleteKey(std::string_view text, std::string_view section, std::string_view key) {
  const TSection found = FindSection(text, section);
  const TLine* line = found.Found ? FindKey(found, key) : nullptr;
  if (line == nullptr) return std::string(text);
  std::size_t begin = line->Begin;
  // The last line without a line ending: the line before it gives up its ending, so the
  // file still ends the way it did.
  if (line->Next == line->End && begin > BodyStart(text) && text[begin - 1] == '\n') {
    --begin;
    if (begin > BodyStart(text) && text[begin - 1] == '\r') --begin;
  }
  return Splice(text, begin, line->Next, "");
}

std::string EraseSection(std::string_view text, std::string_view section) {
  const TSection found = FindSection(text, section);
  if (!found.Found) return std::string(text);
  const std::size_t begin = found.HasHeader ? found.Header.Begin : found.BodyBegin;
  return Splice(text, begin, found.End, "");
}

}  // namespace ini

void TIniBatch::WriteString(std::string_view section, std::string_view key,
                            std::string_view value) {
  FEdits.push_back({ekWrite, std::string(section), std::string(key), std::string(value)});
}

void TIniBatch::DeleteKey(std::string_view section, std::string_view key) {
  FEdits.push_back({ekDelete, std::string(section), std::string(key), std::string()});
}

void TIniBatch::DeleteKeyIfValue(std::string_view section, std::string_view key,
                                 std::string_view value) {
  FEdits.push_back({ekDeleteIfValue, std::string(section), std::string(key), std::string(value)});
}

std::string TIniBatch::InvalidReason() const {
  for (const auto& edit : FEdits) {
    if (edit.Kind != ekWrite) continue;
    if (auto reason = ini::InvalidEntryReason(edit.Section, edit.Key, edit.Value); !reason.empty())
      return reason;
  }
  return std::string();
}

std::string TIniBatch::Apply(std::string_view text) const {
  std::string out(text);
  for (const auto& edit : FEdits) {
    switch (edit.Kind) {
      case ekWrite:
        out = ini::WriteString(out, edit.Section, edit.Key, edit.Value);
        break;
      case ekDelete:
        out = ini::DeleteKey(out, edit.Section, edit.Key);
        break;
      case ekDeleteIfValue:
        // A sentinel default that no read value can equal: a missing key is left alone.
        if (ini::ReadString(out, edit.Section, edit.Key, std::string_view("\n", 1)) == edit.Value)
          out = ini::DeleteKey(out, edit.Section, edit.Key);
        break;
    }
  }
  return out;
}

}  // namespace karvel
