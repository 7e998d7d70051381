// The one-time backup of a game file before its first change: "<file>.bak" beside it,
// made once and never replaced, so it keeps the file as it was before the tool first
// touched it.
#pragma once

#include <string>

namespace karvel {

struct TBackupResult {
  bool Ok = true;     // a backup is in place, or there is nothing to back up
  bool Made = false;  // this call made it
  std::string Error;  // when not Ok: names the file and the reason
  explicit operator bool() const { return Ok; }
};

// path + ".bak".
std::string BackupPath(const std::string& path);

// Copies path to path + ".bak" unless a file of that name exists already (a name that
// differs only in letter case counts as present: Wine would open it). The copy goes to a
// temporary name in the same folder, is flushed to disk and only then renamed to ".bak",
// without replacing a file that appeared meanwhile; so a crash or a full disk never
// leaves a partial backup under the final name.
// Ok without Made: the backup exists already, or no file is at path (nothing to keep).
// Not Ok: the file exists but could not be copied (unreadable, not a regular file, the
// folder not writable, disk full); nothing is left behind then.
TBackupResult BackupOnce(const std::string& path);

}  // namespace karvel
