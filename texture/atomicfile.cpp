/*
 * Writes a file under a unique temporary name beside its target and renames it over the target
 * only when every step succeeded. The first failure is kept in FError, so later writes become
 * no-ops and Commit reports it. Commit marks the descriptor closed, so the destructor only unlinks
 * a temporary that was never committed.
 */
#include "texture/atomicfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace karvel {

TAtomicFile::TAtomicFile(std::string target) : FTarget(std::move(target)) {
  // Tries up to 100 names of the form target.tmpPID_N, moving on only while the name already
  // exists; O_EXCL keeps an existing file from being opened.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    FTemporary = FTarget + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
    FFd = ::open(FTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FFd >= 0 || errno != EEXIST) break;
  }
  // When every name existed, errno is still EEXIST, so that is what gets stored.
  if (FFd < 0) FError = errno != 0 ? errno : EEXIST;
}

TAtomicFile::~TAtomicFile() {
  if (FFd >= 0) {
    ::close(FFd);
    ::unlink(FTemporary.c_str());
  }
}

void TAtomicFile::Write(const std::uint8_t* data, std::size_t size) {
  while (Ok() && size > 0) {
    const ssize_t n = ::write(FFd, data, size);
    // An interrupted write is retried with the same bytes.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 is recorded as ENOSPC.
      FError = n < 0 ? errno : ENOSPC;
      return;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool TAtomicFile::Commit(bool sync, std::string& reason) {
  if (Ok() && sync && ::fsync(FFd) != 0) FError = errno;
  if (FFd >= 0) {
    // A close error counts only when nothing failed earlier, so the first error is the one
    // reported.
    if (::close(FFd) != 0 && FError == 0) FError = errno;
    FFd = -1;
    if (FError == 0 && std::rename(FTemporary.c_str(), FTarget.c_str()) != 0) FError = errno;
    // On any failure the temporary file is removed, and the target keeps its old contents.
    if (FError != 0) ::unlink(FTemporary.c_str());
  }
  if (FError == 0) return true;
  reason = FTarget + ": " + std::strerror(FError);
  return false;
}

}  // namespace karvel
