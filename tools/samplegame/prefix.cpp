// The Wine-style prefix around the two installs: registry files, drive links, the
// user's Documents folder, and every file of the sample games.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/samplegame/contents.h"
#include "tools/samplegame/samplegame.h"

namespace karvel::samplegame {

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& text) {
  // A null error pointer is allowed; only the false result is returned then.
  if (error) *error = text;
  return false;
}

bool MakeFolders(const fs::path& path, std::string* error) {
  std::error_code ec;
  // A folder that already exists is not an error.
  fs::create_directories(path, ec);
  if (ec) return Fail(error, "cannot create " + path.string() + ": " + ec.message());
  return true;
}

// dosdevices/<drive> -> target, replacing an older link of that name.
bool MakeDriveLink(const fs::path& dosdevices, const std::string& drive, const fs::path& target,
                   std::string* error) {
  const fs::path link = dosdevices / drive;
  std::error_code ec;
  // Only an existing symlink is removed; a real file or folder of that name makes the create fail
  // and is reported.
  if (fs::is_symlink(fs::symlink_status(link, ec))) fs::remove(link, ec);
  fs::create_directory_symlink(target, link, ec);
  if (ec) return Fail(error, "cannot link " + link.string() + ": " + ec.message());
  return true;
}

bool WriteText(const fs::path& path, const std::string& text, std::string* error) {
  // The parent folders are made first so the write has a place to go.
  return MakeFolders(path.parent_path(), error) && WriteFileBytes(path.string(), text, error);
}

bool WriteInstalls(const fs::path& prefix, std::string* error) {
  const fs::path dx2 = prefix / kDX2InstallDir, t3 = prefix / kThief3InstallDir;
  // The DynamicallyLoaded folders are created empty. The first failure stops the run, and any
  // files already written stay.
  if (!WriteText(dx2 / "System/DX2UI.ini", DX2UIIniText(), error) ||
      !WriteText(dx2 / "System/Default.ini", DefaultIniText(), error) ||
      !MakeFolders(dx2 / "Content/DX2/Textures/DynamicallyLoaded", error) ||
      !MakeFolders(t3 / "Content/T3/PCTextures/DynamicallyLoaded", error) ||
      !MakeFolders(t3 / "System", error)) {
    return false;
  }
  for (const TSampleDatabase& db : SampleDatabases()) {
    const fs::path path = prefix / db.RelativePath;
    if (!MakeFolders(path.parent_path(), error) ||
        !WriteDatabase(path.string(), db.HeaderSize, db.Entries, error)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string CurrentLogin() {
  // An empty USER counts as unset, and "user" is the last fallback.
  if (const char* user = std::getenv("USER"); user && *user) return user;
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name) return entry->pw_name;
  return "user";
}

bool WriteSampleGame(const std::string& prefixDir, const std::string& login, std::string* error) {
  // These names are refused because they would move the Documents path out of its users folder or
  // leave it with an empty segment.
  if (login.empty() || login.find('/') != std::string::npos || login == "." || login == "..") {
    return Fail(error, "not a usable login name: " + login);
  }
  const fs::path prefix(prefixDir);
  const fs::path documents = prefix / "drive_c/users" / login / "Documents";
  // The steps run in this order, and && stops at the first failure with that step's message in
  // *error. dosdevices is created before the links go in.
  return MakeFolders(prefix / "dosdevices", error) &&
         WriteText(prefix / "system.reg", SystemRegText(), error) &&
         WriteText(prefix / "user.reg", UserRegText(login), error) &&
         MakeFolders(prefix / "drive_c/windows/system32", error) &&
         MakeDriveLink(prefix / "dosdevices", "c:", "../drive_c", error) &&
         MakeDriveLink(prefix / "dosdevices", "z:", "/", error) &&
         WriteText(documents / "Deus Ex - Invisible War/User.ini", UserIniText(), error) &&
         WriteInstalls(prefix, error);
}

bool WriteSampleGame(const std::string& prefixDir, std::string* error) {
  return WriteSampleGame(prefixDir, CurrentLogin(), error);
}

}  // namespace karvel::samplegame
