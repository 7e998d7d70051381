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

namespace karvel {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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

bool CopyAll(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

int CreateTemporary(const std::string& backup, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Short, so that it fits wherever the ".bak" name fits.
    name = FolderOf(backup) + ".bak" + std::to_string(getpid()) + "-" + std::to_string(attempt) +
           ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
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

void SyncFolder(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Copies source into a new temporary file beside backup; keeps mode and times, as a
// Windows copy keeps them. Returns 0 or the errno of the failure.
int CopyToTemporary(int source, const struct stat& info, const std::string& backup,
                    std::string& temporary) {
  const int fd = CreateTemporary(backup, temporary);
  if (fd < 0) return errno;
  bool ok = CopyAll(source, fd);
  ok = ok && fchmod(fd, info.st_mode & 0777) == 0;
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  ok = ok && futimens(fd, times) == 0;
  ok = ok && fsync(fd) == 0;
  const int error = errno;
  ok = close(fd) == 0 && ok;
  if (ok) return 0;
  unlink(temporary.c_str());
  return error != 0 ? error : EIO;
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
  if (error == 0) error = CopyToTemporary(source, info, backup, temporary);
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
  SyncFolder(backup);
  return TBackupResult{true, true, std::string()};
}

}  // namespace karvel
