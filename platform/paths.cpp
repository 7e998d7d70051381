#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/casefold.h"

namespace fs = std::filesystem;

namespace karvel {
namespace {

bool IsDirectory(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// "a/b" + "c" with one slash between, whatever the ends hold.
std::string JoinPath(std::string base, std::string_view rest) {
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (rest.empty()) return base;
  return WithSlash(std::move(base)) + std::string(rest);
}

// The first entry of folder (in sorted order, so the answer does not depend on the order
// the file system lists them in) whose name equals name without regard to case.
std::string FindEntryNoCase(const std::string& folder, std::string_view name) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const auto& entry : names) {
    if (EqualsNoCase(entry, name)) return entry;
  }
  return std::string();
}

// Where the drive's dosdevices entry leads; relative links are relative to dosdevices/.
std::string DriveRoot(const std::string& prefix, char drive) {
  const std::string dosdevices = WithSlash(prefix) + "dosdevices/";
  const std::string link = dosdevices + drive + ':';
  std::error_code ec;
  const auto status = fs::symlink_status(link, ec);
  if (ec || !fs::exists(status)) return std::string();
  if (!fs::is_symlink(status)) return link;
  fs::path target = fs::read_symlink(link, ec);
  if (ec) return std::string();
  if (target.is_relative()) target = fs::path(dosdevices) / target;
  return target.lexically_normal().string();
}

std::string OwnFolder(const std::string& base) {
  if (base.empty()) return std::string();
  return WithSlash(base) + "karvel/";
}

}  // namespace

std::string SlashPath(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string WindowsToNativePath(const std::string& prefix, std::string_view windowsPath) {
  const bool hasDrive = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                        ((windowsPath[0] >= 'A' && windowsPath[0] <= 'Z') ||
                         (windowsPath[0] >= 'a' && windowsPath[0] <= 'z'));
  if (!hasDrive) return SlashPath(windowsPath);
  const char drive = static_cast<char>(windowsPath[0] | 0x20);
  std::string root = DriveRoot(prefix, drive);
  if (root.empty()) return std::string();
  std::string native = JoinPath(std::move(root), SlashPath(windowsPath.substr(2)));
  if (windowsPath.back() == '\\' || windowsPath.back() == '/') native = WithSlash(native);
  return ResolveCaseInsensitive(native);
}

std::string ResolveCaseInsensitive(const std::string& path) {
  if (path.empty() || FileExists(path)) return path;
  std::string resolved = path.front() == '/' ? "/" : "";
  std::size_t pos = path.front() == '/' ? 1 : 0;
  bool found = true;
  while (pos <= path.size()) {
    const std::size_t end = std::min(path.find('/', pos), path.size());
    const std::string part = path.substr(pos, end - pos);
    if (!part.empty() && part != "." && part != ".." && found && !FileExists(resolved + part)) {
      const std::string match = FindEntryNoCase(resolved, part);
      // A part that cannot be found, and all after it, stay as written: a file about to
      // be created still lands in the folder that does exist.
      found = !match.empty();
      resolved += found ? match : part;
    } else {
      resolved += part;
    }
    if (end < path.size()) resolved += '/';
    pos = end + 1;
  }
  return resolved;
}

std::string PersonalFolder(const std::string& prefix, const TEnvironment& env) {
  const std::string users = WithSlash(prefix) + "drive_c/users/";
  std::vector<std::string> names;
  if (!env.User.empty()) names.push_back(env.User);
  names.push_back("steamuser");
  for (const auto& user : names) {
    for (const char* documents : {"Documents", "My Documents"}) {
      // A link (to $HOME/Documents, say) counts when it leads to a folder.
      const std::string folder = ResolveCaseInsensitive(users + user + "/" + documents);
      if (IsDirectory(folder)) return WithSlash(folder);
    }
  }
  return std::string();
}

std::string ToolFolder(const TEnvironment& env) { return OwnFolder(env.XdgConfigHome); }

std::string CacheFolder(const TEnvironment& env) { return OwnFolder(env.XdgCacheHome); }

std::string EnsureToolFolder(const TEnvironment& env) {
  const std::string folder = ToolFolder(env);
  if (folder.empty()) return std::string();
  std::error_code ec;
  fs::create_directories(folder, ec);
  return IsDirectory(folder) ? folder : std::string();
}

std::string EnsureCacheFolder(const TEnvironment& env) {
  const std::string folder = CacheFolder(env);
  if (folder.empty()) return std::string();
  std::error_code ec;
  fs::create_directories(env.XdgCacheHome, ec);
  // Without the trailing slash, which would make lstat follow a link.
  const std::string entry = folder.substr(0, folder.size() - 1);
  if (mkdir(entry.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  // The staging files have fixed names, so the folder must be ours alone: a link or a
  // folder of another user (XDG_CACHE_HOME in a shared place) is refused.
  struct stat info {};
  if (lstat(entry.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
    return std::string();
  if ((info.st_mode & 07777) != 0700 && chmod(entry.c_str(), 0700) != 0) return std::string();
  return folder;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> ExistingFoldersOnce(const std::vector<std::string>& candidates) {
  std::vector<std::string> folders;
  std::vector<fs::path> seen;
  for (const std::string& candidate : candidates) {
    if (!IsDirectory(candidate)) continue;
    std::error_code ec;
    auto real = fs::canonical(candidate, ec);
    if (ec) real = candidate;
    if (std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
    seen.push_back(real);
    folders.push_back(WithSlash(candidate));
  }
  return folders;
}

}  // namespace karvel
