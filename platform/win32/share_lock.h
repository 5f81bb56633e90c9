// Share modes between processes: every open of a file through this layer advertises what it
// accesses and what it denies with open-file-description locks on reserved bytes far past any
// real file end, so the locks never touch file data and vanish when the descriptor is closed.
#pragma once

namespace win32 {

enum ShareBits : unsigned {
    kShareRead = 1,
    kShareWrite = 2,
};

enum class ShareResult {
    kGranted,
    kViolation,  // another opener denies what we access, or accesses what we deny
    kError,      // the lock calls themselves failed (errno is set)
};

// access: what this opener does (kShareRead | kShareWrite); deny: what it refuses to others.
// Needs a descriptor open for reading; one that is not (write-only) is granted unchecked.
ShareResult AcquireShareMode(int fd, unsigned access, unsigned deny);
// Gives up what AcquireShareMode took on the descriptor, which stays open: others are let in as
// though it were closed.
void ReleaseShareMode(int fd);

}  // namespace win32
