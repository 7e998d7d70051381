#include "platform/backup.h"

namespace karvel {
std::string BackupPath(const std::string& path) { return path + ".bak"; }
TBackupResult BackupOnce(const std::string& path) {
  return TBackupResult{false, false, "not built yet: " + path};
}
}  // namespace karvel
