// BackupOnce: copy beside the file under a temporary name, flush, then give it the
// ".bak" name without replacing anything.
#include "platform/backup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/casefold.h"
#include "platform/fileio.h"

namespace karvel {
namespace {

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Wine opens "X.BAK" for "X.bak": a backup in any letter case is the backup.
bool BackupPresent(const std::string& backup) {
  struct stat info {};
  if (lstat(backup.c_str(), &info) == 0) return true;
  const std::string folder = FolderOf(backup);
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  const std::string name = NameOf(backup);
  bool found = false;
  while (const dirent* entry = readdir(dir)) {
    if (EqualsNoCase(entry->d_name, name)) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

TBackupResult Failure(const std::string& path, const std::string& reason) {
  return TBackupResult{false, false, "could not back up " + path + ": " + reason};
}

// Gives the finished copy its name unless that name is taken. link() never replaces; a
// file system without hard links gets renameat2's no-replace instead.
int PlaceWithoutReplacing(const std::string& temporary, const std::string& backup) {
  if (link(temporary.c_str(), backup.c_str()) == 0) {
    unlink(temporary.c_str());
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  return errno;
}

}  // namespace

std::string BackupPath(const std::string& path) { return path + ".bak"; }

TBackupResult BackupOnce(const std::string& path) {
  const std::string backup = BackupPath(path);
  if (BackupPresent(backup)) return TBackupResult{};
  const int source = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (source < 0) {
    if (errno == ENOENT) return TBackupResult{};  // no file, nothing to keep
    return Failure(path, std::strerror(errno));
  }
  struct stat info {};
  std::string temporary;
  int error = fstat(source, &info) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(info.st_mode)) {
    close(source);
    return Failure(path, "not a regular file");
  }
  if (error == 0)
    error = CopyToTemporaryBeside(source, info, info.st_mode & 0777, backup, "bak", temporary);
  close(source);
  if (error != 0) return Failure(path, std::strerror(error));
  error = PlaceWithoutReplacing(temporary, backup);
  if (error == EEXIST) {  // made by someone else meanwhile: theirs is the backup
    unlink(temporary.c_str());
    return TBackupResult{};
  }
  if (error != 0) {
    unlink(temporary.c_str());
    return Failure(path, std::strerror(error));
  }
  SyncFolderOf(backup);
  return TBackupResult{true, true, std::string()};
}

}  // namespace karvel
