// The shared load and write steps of the settings models.
#include "settings/modelio.h"

#include "platform/backup.h"
#include "settings/iniconv.h"

namespace karvel::settingsio {

std::vector<std::string> Listing(std::string_view text, std::string_view section) {
  return ini::ReadSectionValues(text, section);
}

std::optional<std::int32_t> ReadInteger(std::string_view value, std::string_view key,
                                        const std::string& path, std::string& error) {
  if (const auto number = StrToIntStrict(value)) return number;
  error = InvalidIntegerMessage(value) + " (\"" + std::string(key) + "\" in " + path + ")";
  return std::nullopt;
}

bool WriteWithBackup(const std::string& path, const TIniBatch& batch, IMessages& messages) {
  const TBackupResult backup = BackupOnce(path);
  if (batch.Empty()) return true;
  // Changing a game file without its one-time backup would break the promise the backup
  // makes; the file stays as it is.
  if (!backup) {
    messages.Error(backup.Error + "\n\nThe file was not changed.");
    return false;
  }
  const TIniResult written = TIniFile(path).WriteBatch(batch, /*clearReadOnly=*/true);
  if (!written) {
    messages.Error(written.Error);
    return false;
  }
  return true;
}

}  // namespace karvel::settingsio
