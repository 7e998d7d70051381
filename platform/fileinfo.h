// What a path names on disk, with links followed: a picture is read only from a regular
// file (a FIFO would block, /dev/zero never ends), and an output that is the input
// itself must be refused.
#pragma once

#include <string>

namespace karvel {

// True when path leads (after links) to a regular file; false for a dangling link, a
// folder, a device, a FIFO or a socket.
bool IsRegularFile(const std::string& path);

// True when both paths exist and lead to the same file (one inode), however they are
// spelled: "./a.dds", a link to it or a second hard link all count.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace karvel
