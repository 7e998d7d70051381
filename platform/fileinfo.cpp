/*
 * Uses stat, so links are followed; an empty path or a failed lookup gives false.
 */
#include "platform/fileinfo.h"

#include <sys/stat.h>

namespace karvel {

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  if (a.empty() || b.empty() || stat(a.c_str(), &first) != 0 || stat(b.c_str(), &second) != 0)
    return false;
  // Device and inode together identify one file, since inode numbers repeat across file systems.
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace karvel
