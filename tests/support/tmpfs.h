// A small RAM file system for tests of a full disk.
#pragma once

#include <string>

namespace testing_support {

// Mounts a tmpfs of `bytes` at `dir` (an existing folder). As a non-root user the process first
// enters a user and mount namespace of its own (it must still be single-threaded then).
// Returns an empty text on success, else why it could not.
std::string MountTmpfs(const std::string& dir, size_t bytes);
void UnmountTmpfs(const std::string& dir);

}  // namespace testing_support
