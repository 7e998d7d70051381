/*
 * Keeps the per-database history and the rules for moving it through the INI file. THistory::Add
 * holds up to kMaxItems distinct names and drops the oldest first. LoadHistory and SaveHistory
 * both stop early when KeepsStoredHistory refuses the database. Both also pass each name through
 * CanStoreHistoryName, so a name that would not come back unchanged is neither read nor written.
 * HistoryCaption serves the menu side only.
 */
#include "browser/history.h"

#include <algorithm>

#include "platform/casefold.h"

namespace karvel {

namespace {

constexpr std::size_t kMaxStoredValue = 2047;  // the INI reader cuts longer values

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

}  // namespace

bool THistory::Add(const std::string& name) {
  if (std::find(FNames.begin(), FNames.end(), name) != FNames.end()) return false;
  // Dropping before appending keeps the size at seven at most: adding an eighth name erases index
  // 0, the oldest, and then appends.
  if (FNames.size() >= kMaxItems) FNames.erase(FNames.begin());
  FNames.push_back(name);
  return true;
}

bool CanStoreHistoryName(const std::string& name) {
  if (name.empty() || name.size() > kMaxStoredValue) return false;
  if (std::any_of(name.begin(), name.end(), IsControl)) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  // "\"x\"" is refused. A lone quote (size 1) passes, and so does a name that starts and ends with
  // different quote characters.
  return !(name.size() >= 2 && IsQuote(name.front()) && name.back() == name.front());
}

bool KeepsStoredHistory(const std::string& database) {
  if (database.empty() || EqualsNoCase(database, "General")) return false;
  if (std::any_of(database.begin(), database.end(), IsControl)) return false;
  // Blanks around a section name are not part of it: " General" is "General".
  return database.front() != ' ' && database.back() != ' ';
}

THistory LoadHistory(const TIniFile& file, const std::string& database) {
  THistory history;
  if (!KeepsStoredHistory(database)) return history;
  for (const std::string& line : file.ReadSectionValues(database)) {
    const std::size_t eq = line.find('=');
    // A line without "=" gives an empty value, which CanStoreHistoryName refuses, so that line is
    // skipped.
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    // Keys are not interpreted: every value counts, in file order.
    if (CanStoreHistoryName(value)) history.Add(value);
  }
  return history;
}

TIniResult SaveHistory(TIniFile& file, const std::string& database, const THistory& history) {
  if (!KeepsStoredHistory(database)) return {};
  // Erasing first stops dropped names from lingering under old keys. A failed erase returns before
  // anything is written.
  if (TIniResult erased = file.EraseSection(database); !erased) return erased;
  int key = 0;
  for (const std::string& name : history.Names()) {
    if (!CanStoreHistoryName(name)) continue;
    // Keys count from "1", and skipped names leave no gap: three storable names out of four are
    // written as keys 1, 2 and 3.
    TIniResult written = file.WriteString(database, std::to_string(++key), name);
    if (!written) return written;
  }
  return {};
}

std::string HistoryCaption(const std::string& name) {
  std::string caption;
  caption.reserve(name.size());
  for (const char c : name) {
    // "R&D" becomes "R&&D".
    if (c == '&') caption += '&';
    caption += c;
  }
  return caption;
}

}  // namespace karvel
