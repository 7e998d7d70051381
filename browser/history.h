// The per-database history of resources the user exported or imported: at most seven
// names, oldest first, kept in "karvel.ini" in a section named after the database.
#pragma once

#include <string>
#include <vector>

#include "settings/inifile.h"

namespace karvel {

class THistory {
 public:
  static constexpr std::size_t kMaxItems = 7;

  // Appends name unless an item equals it exactly (letter case counts); with seven
  // items the oldest is dropped first. False when nothing changed.
  bool Add(const std::string& name);
  void Clear() { FNames.clear(); }
  const std::vector<std::string>& Names() const { return FNames; }
  bool Empty() const { return FNames.empty(); }

 private:
  std::vector<std::string> FNames;
};

// Whether a name comes back from "karvel.ini" as it was written: no control bytes (line
// breaks would split the line), no blank at either end and no enclosing quotes (the INI
// reader trims both), and short enough not to be cut.
bool CanStoreHistoryName(const std::string& name);

// Whether the database keeps a stored history: not "" and not "General" in any letter
// case (that section holds the tool's own settings), and a valid section name.
bool KeepsStoredHistory(const std::string& database);

// The stored history of a database: each value of its section in file order through
// THistory::Add, values that CanStoreHistoryName refuses skipped. Empty for a database
// that keeps no stored history or a file that cannot be read.
THistory LoadHistory(const TIniFile& file, const std::string& database);

// Rewrites the database's section whole: keys "1", "2", ... holding the names that can
// be stored, in order; an empty history leaves no section. Does nothing for a database
// that keeps no stored history. On failure the result names the file and the reason.
TIniResult SaveHistory(TIniFile& file, const std::string& database, const THistory& history);

// A name as a menu caption: every "&" doubled, so the menu shows it and adds no
// accelerator.
std::string HistoryCaption(const std::string& name);

}  // namespace karvel
