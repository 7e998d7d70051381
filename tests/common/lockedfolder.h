// A folder in which nothing can be created, renamed or removed, also for root (who
// ignores permissions): mode 0555, or the immutable attribute when run as root.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace karvel::test {

class TLockedFolder {
 public:
  explicit TLockedFolder(std::string folder) : FFolder(std::move(folder)) {
    FLocked = geteuid() == 0 ? SetImmutable(true) : chmod(FFolder.c_str(), 0555) == 0;
  }
  ~TLockedFolder() { Unlock(); }
  TLockedFolder(const TLockedFolder&) = delete;
  TLockedFolder& operator=(const TLockedFolder&) = delete;

  bool Locked() const { return FLocked; }  // false: the system allows no lock here
  void Unlock() {
    if (!FLocked) return;
    if (geteuid() == 0) {
      SetImmutable(false);
    } else {
      chmod(FFolder.c_str(), 0755);
    }
    FLocked = false;
  }

 private:
  bool SetImmutable(bool on) const {
    const int fd = open(FFolder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
  }

  std::string FFolder;
  bool FLocked = false;
};

}  // namespace karvel::test
