#include "filewrite.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace pixwell::detail {

namespace {

// Opens a fresh temporary file beside target; "x" refuses names that already exist, so
// nothing of anyone else's is overwritten.
std::FILE* OpenTemporary(const std::string& target, std::string& name) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    name = target + ".pwtmp" + std::to_string(::getpid()) + "_" + std::to_string(attempt);
    if (std::FILE* f = std::fopen(name.c_str(), "wbx")) return f;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

bool WriteFileAtomically(const char* fileName, const std::function<bool(std::FILE*)>& write) {
  const std::string target(fileName);
  std::string temporary;
  std::FILE* f = OpenTemporary(target, temporary);
  if (f == nullptr) return false;
  bool ok = false;
  try {
    ok = write(f);
  } catch (...) {
    ok = false;  // closed and removed below all the same
  }
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(::fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) std::remove(temporary.c_str());
  return ok;
}

}  // namespace pixwell::detail
