// A database file opened read-only for one operation, and its index read record by
// record through a large buffer. Internal to resdb.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resdb/infoheader.h"
#include "resdb/resource.h"

namespace karvel {

// True unless stat reports that nothing is there (a dangling link counts as nothing).
bool DatabaseExists(const std::string& path);

class TReadOnlyFile {
 public:
  TReadOnlyFile() = default;
  ~TReadOnlyFile();
  TReadOnlyFile(const TReadOnlyFile&) = delete;
  TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

  // Opens a regular file for reading and takes a shared advisory lock when it can (a
  // writer holding the file is not waited for). False for anything that is not a
  // regular file, so a folder or a pipe never blocks or yields garbage.
  bool Open(const std::string& path);
  // Reads from the current position until dst is full, the file ends or an error
  // occurs; returns the byte count read.
  std::size_t Read(std::span<std::uint8_t> dst);
  // The same at an absolute offset, leaving the current position alone.
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> dst);

 private:
  int FFd = -1;
};

// Walks the index of an open file: the file header first, then one record per Next,
// read in chunks of many records so that a large index costs few system calls. Never
// allocates by the count the file claims.
class TIndexCursor {
 public:
  TIndexCursor(TReadOnlyFile& file, TIDBInfoHeader& reader);
  // Reads the next record into the reader. False after the last of the count, at the
  // first record that is not there in full, or when the reader refuses a record.
  bool Next();

 private:
  bool Refill();

  TReadOnlyFile& FFile;
  TIDBInfoHeader& FReader;
  std::size_t FRecordSize;
  std::int64_t FRemaining = 0;
  std::vector<std::uint8_t> FChunk;
  std::size_t FPos = 0;
  std::size_t FEnd = 0;
};

// Sets Kind and FormatCode from the 5 bytes at the entry's payload offset.
void ClassifyAt(TReadOnlyFile& file, TDXResource& resource);

}  // namespace karvel
