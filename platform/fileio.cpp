/*
 * Creates a temporary file exclusively beside the target, copies into it, sets its mode and times,
 * syncs and closes it, and unlinks it on any failure; positional reads and writes loop until every
 * byte is moved.
 */
#include "platform/fileio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace karvel {
namespace {

bool CopyAll(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // A read of zero bytes is the end of the source and the copy succeeds; a failed read fails it.
    if (got <= 0) return got == 0;
    // Short writes continue from where the previous write stopped.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

int CreateTemporary(const std::string& target, const char* tag, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = FolderOf(target) + "." + tag + std::to_string(getpid()) + "-" + std::to_string(attempt) +
           ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes an existing name fail with EEXIST, so the next number is tried; any other error
    // ends the search.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // All 100 names were taken; errno still holds EEXIST from the last open.
  return -1;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int CopyToTemporaryBeside(int source, const struct stat& from, mode_t mode,
                          const std::string& target, const char* tag, std::string& temporary) {
  const int fd = CreateTemporary(target, tag, temporary);
  if (fd < 0) return errno;
  // Cleared so that a failure which sets no errno, such as a write of zero bytes, is reported as
  // EIO below.
  errno = 0;
  bool ok = CopyAll(source, fd);
  ok = ok && fchmod(fd, mode) == 0;
  const struct timespec times[2] = {from.st_atim, from.st_mtim};
  ok = ok && futimens(fd, times) == 0;
  ok = ok && fsync(fd) == 0;
  // Taken before close, which may overwrite errno.
  const int error = errno;
  // Close runs even after a failure so the descriptor is released, and a failing close also fails
  // the copy.
  ok = close(fd) == 0 && ok;
  if (ok) return 0;
  unlink(temporary.c_str());
  return error != 0 ? error : EIO;
}

bool SyncFolderOf(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

bool WriteAllAt(int fd, const std::uint8_t* data, std::uint64_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that moves no bytes would loop forever; it is reported as a full disk.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::uint64_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool ReadAllAt(int fd, std::uint8_t* data, std::uint64_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before size bytes; errno is left as it was.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::uint64_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace karvel
