// A failing file system for tests: the system's file calls on descriptors opened below a folder
// are counted, and the Nth of them fails the way the test asks. Linked into fault-injection
// tests only; it is a hook of the stand-in for the C library's calls (tests/support/interposer).
#pragma once

#include <string>

namespace fault_fs {

enum class Kind {
    kError,  // the call fails with the given errno
    kShort,  // a read or write moves half of what was asked (at least one byte); others fail
};

// Which calls are counted, and so which one fails.
enum class Counted {
    kFileCalls,   // reads, writes, seeks, syncs, truncations and closes
    kShareLocks,  // fcntl's lock commands: the share modes' locks on the open file
};

// Counts calls on files below `folder`; the call numbered `failAt` (1-based) fails. 0 only counts.
void Arm(const std::string& folder, long failAt, Kind kind = Kind::kError, int err = 5 /* EIO */,
         Counted counted = Counted::kFileCalls);
void Disarm();

// Calls counted since Arm, whether the failure was delivered, and descriptors below the folder
// that are still open.
long Calls();
bool Fired();
int OpenDescriptors();
// The name of the call that failed ("read", "write", ..., "fcntl"), empty when none did.
std::string FiredCall();

}  // namespace fault_fs
