// A file written under a temporary name beside its target and renamed over it on
// Commit, so the target is always either the old file or the whole new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace karvel {

class TAtomicFile {
 public:
  // Opens a fresh temporary file beside target (never one that exists already).
  explicit TAtomicFile(std::string target);
  ~TAtomicFile();  // removes the temporary file unless committed
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  bool Ok() const { return FFd >= 0 && FError == 0; }
  // Appends bytes; a failure is kept and reported by Commit.
  void Write(const std::uint8_t* data, std::size_t size);
  // Closes the file (after fsync when sync is set) and renames it over the target. False
  // with reason ("TARGET: <system error>") when any step failed.
  bool Commit(bool sync, std::string& reason);

 private:
  std::string FTarget;
  std::string FTemporary;
  int FFd = -1;
  int FError = 0;
};

}  // namespace karvel
