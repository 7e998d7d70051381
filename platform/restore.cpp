/*
 * Puts a file's backup back over it. FindBackup locates the backup; Restore copies it into a
 * temporary file beside the target and renames it into place; RestoreFromBackup turns Restore's
 * errno into a message. RestoreOriginals sorts the given paths into those with and without a
 * backup, asks one question built by Question, then restores each found file and reports every
 * failure. Restore removes journals before the rename, and that order must be kept.
 */
#include "platform/restore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/backup.h"
#include "platform/fileio.h"
#include "platform/paths.h"

namespace karvel {
namespace {

// The file a write to path lands in: the target of a link, else path itself.
bool ResolveTarget(const std::string& path, std::string& target) {
  struct stat info {};
  // A path that lstat cannot read, such as one that does not exist yet, or one that is not a link,
  // is written as it is. Only a link is resolved, through realpath, which follows every link in a
  // chain.
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    target = path;
    return true;
  }
  char resolved[PATH_MAX];
  // A dangling link fails here, and the caller returns the errno realpath left.
  if (realpath(path.c_str(), resolved) == nullptr) return false;
  target = resolved;
  return true;
}

// Removes what an interrupted import left to be replayed: replayed over the restored
// file, its bytes would corrupt it.
int RemoveJournal(const std::string& path) {
  // A journal that was never there counts as removed. Any other unlink error is returned, so the
  // restore stops before the rename.
  if (unlink((path + ".journal").c_str()) == 0 || errno == ENOENT) return 0;
  return errno;
}

int Restore(const std::string& path, const std::string& backup) {
  std::string target;
  if (!ResolveTarget(path, target)) return errno;
  // O_NONBLOCK keeps open from hanging when the backup is a FIFO; the S_ISREG check below then
  // refuses it.
  const int source = open(backup.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (source < 0) return errno;
  struct stat from {
  }, current{};
  // error stays 0 only while every step succeeds, and each later step runs only on 0, so the first
  // failure is the one reported.
  int error = fstat(source, &from) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(from.st_mode)) error = EINVAL;
  // The file keeps its own permissions; a file that is gone gets the backup's.
  const mode_t mode =
      (stat(target.c_str(), &current) == 0 ? current.st_mode : from.st_mode) & 07777;
  std::string temporary;
  // The temporary file is made in the target's own folder, so the rename below stays within one
  // file system.
  if (error == 0) error = CopyToTemporaryBeside(source, from, mode, target, "restore", temporary);
  // The source is closed on both outcomes, before the early return.
  close(source);
  if (error != 0) return error;
  // The journal beside the given path and, for a link, the one beside its resolved target are both
  // removed before the rename, so neither can be replayed over the restored bytes. A failure
  // unlinks the temporary file and leaves the target as it was.
  error = RemoveJournal(path);
  if (error == 0 && target != path) error = RemoveJournal(target);
  if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return error;
  }
  // The folder is synced so the rename itself reaches the disk. Its result is ignored because the
  // new file is already in place.
  SyncFolderOf(target);
  return 0;
}

std::string NoBackupText(const std::string& path) {
  return "There is no backup of " + path + " to restore: " + BackupPath(path) + " does not exist.";
}

std::string Question(const std::vector<std::pair<std::string, std::string>>& found,
                     const std::vector<std::string>& missing) {
  // One file gets a sentence naming it and its backup. Several get a header, then "\n" + path +
  // "\n  with " + backup for each, then a blank line. Files without a backup follow either form,
  // one line each.
  std::string text = found.size() == 1 ? "Replace\n" + found[0].first + "\nwith its backup\n" +
                                             found[0].second + "?\n"
                                       : std::string("Replace these files with their backups?\n");
  if (found.size() > 1) {
    for (const auto& [path, backup] : found) text += "\n" + path + "\n  with " + backup;
    text += "\n";
  }
  for (const std::string& path : missing)
    text += "\n" + path + " has no backup and stays as it is.";
  return text + "\nEvery change made since the backup was taken will be lost; the backup stays.";
}

}  // namespace

// An empty path has no backup. stat follows links, so a backup name that is a dangling link counts
// as missing.
std::string FindBackup(const std::string& path) {
  if (path.empty()) return std::string();
  const std::string backup = ResolveCaseInsensitive(BackupPath(path));
  struct stat info {};
  return stat(backup.c_str(), &info) == 0 ? backup : std::string();
}

TRestoreResult RestoreFromBackup(const std::string& path) {
  const std::string backup = FindBackup(path);
  if (backup.empty()) return {false, NoBackupText(path)};
  if (const int error = Restore(path, backup); error != 0) {
    const char* reason =
        error == EINVAL ? "the backup is not a regular file" : std::strerror(error);
    return {false, "Could not restore " + path + " from " + backup + ": " + reason + ". " + path +
                       " is unchanged."};
  }
  return {true, std::string()};
}

TRestoreOutcome RestoreOriginals(const std::vector<std::string>& paths, IMessages& messages,
                                 std::vector<std::pair<std::string, std::string>>* restored) {
  std::vector<std::pair<std::string, std::string>> found;
  std::vector<std::string> missing;
  for (const std::string& path : paths) {
    if (path.empty()) continue;  // a file the game does not have
    if (std::string backup = FindBackup(path); !backup.empty())
      found.emplace_back(path, std::move(backup));
    else
      missing.push_back(path);
  }
  if (found.empty()) {
    // With no backups at all, nothing is asked. A single missing file gets the full NoBackupText,
    // while several are listed one per line under a single heading. With an empty path list, only
    // the heading is shown.
    std::string text =
        missing.size() == 1 ? NoBackupText(missing[0]) : "There is no backup to restore of";
    if (missing.size() != 1) {
      for (const std::string& path : missing) text += "\n" + path;
    }
    messages.Error(text);
    return roNoBackup;
  }
  // A declined question restores nothing.
  if (!messages.Confirm(Question(found, missing))) return roDeclined;
  TRestoreOutcome outcome = roRestored;
  // Every found file is attempted even after a failure, and one failure makes the outcome
  // roFailed. restored receives only the successes, each with the backup path found before asking.
  for (const auto& [path, backup] : found) {
    if (const TRestoreResult result = RestoreFromBackup(path); !result) {
      messages.Error(result.Error);
      outcome = roFailed;
    } else if (restored) {
      restored->emplace_back(path, backup);
    }
  }
  return outcome;
}

}  // namespace karvel
