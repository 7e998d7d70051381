// Putting a game file's one-time backup ("<file>.bak") back over the file, for a modder
// whose edits went wrong. The backup stays, so the original can be restored again.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"

namespace karvel {

// The backup of path: path + ".bak", or that name in another letter case, which
// BackupOnce counts as the backup too. "" when there is none.
std::string FindBackup(const std::string& path);

struct TRestoreResult {
  bool Ok = false;
  std::string Error;  // when not Ok: names both files and the reason
  explicit operator bool() const { return Ok; }
};

// Copies the backup of path over path: into a new temporary file in path's folder, then
// fsync and rename, so path is at every moment either its old self or the whole backup.
// A link at path is followed and its target replaced. The file keeps its own mode and
// takes the backup's times. The journal of an interrupted import ("<path>.journal")
// is removed first, since it holds bytes of the file being replaced.
// Fails with nothing changed when there is no backup, it is not a regular file, or a
// step fails (the temporary file is removed then).
TRestoreResult RestoreFromBackup(const std::string& path);

enum TRestoreOutcome { roRestored, roDeclined, roNoBackup, roFailed };

// One confirmation that names every file and its backup, then RestoreFromBackup for
// each file that has a backup. Files without one are named in the confirmation and left
// alone; when none has one, an error says so and nothing is asked. Each failure is
// shown as an error and the other files are still restored (roFailed then). Empty paths
// (files the game does not have) are left out. restored, when given, receives each file
// restored with its backup.
TRestoreOutcome RestoreOriginals(
    const std::vector<std::string>& paths, IMessages& messages,
    std::vector<std::pair<std::string, std::string>>* restored = nullptr);

}  // namespace karvel
