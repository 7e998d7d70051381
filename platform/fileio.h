// File steps for writes that must survive a crash or a full disk: whole positional reads
// and writes, copies that go to a temporary file beside their target first (so a failed
// copy never takes the target's name), and the folder sync after a rename.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace karvel {

// The folder part of path with its trailing '/', or "" when there is none.
std::string FolderOf(const std::string& path);

// Copies source, from its current position to its end, into a new file beside target
// named ".<tag><pid>-<n>.tmp" (short, so it fits wherever target's name fits), with mode
// and from's access and modification times, synced. Returns 0 or the errno of the failure;
// on failure the temporary file is gone.
int CopyToTemporaryBeside(int source, const struct stat& from, mode_t mode,
                          const std::string& target, const char* tag, std::string& temporary);

// Syncs the folder that holds path, so a rename into it survives a power cut. False when
// the folder cannot be opened or synced.
bool SyncFolderOf(const std::string& path);

// Whole positional writes and reads, retried after EINTR; false at the first error or at
// the end of the file (a write that makes no progress sets ENOSPC).
bool WriteAllAt(int fd, const std::uint8_t* data, std::uint64_t size, std::uint64_t offset);
bool ReadAllAt(int fd, std::uint8_t* data, std::uint64_t size, std::uint64_t offset);

}  // namespace karvel
