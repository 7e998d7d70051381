// Whole-file copies beside a target, for the one-time backup and its restore: the copy
// goes to a temporary file in the target's folder first, so a failed copy never takes
// the target's name.
#pragma once

#include <sys/stat.h>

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

// Syncs the folder that holds path, so a rename into it survives a power cut.
void SyncFolderOf(const std::string& path);

}  // namespace karvel
