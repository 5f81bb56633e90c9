// One stand-in for the C library's file calls, for the test programs that link it: every call
// goes to the system as it is, unless a hook of the test acts before it (as another program
// would act at that moment) or decides its outcome (a failing disk, a failing lock). The opens
// are told to the hooks with the name from the root, so a hook can pick the files it watches.
// tests/seal/syscall_watch and tests/fault/fault_fs are such hooks.
#pragma once

#include <cstddef>
#include <string>

namespace interposer {

enum class Call { kRead, kWrite, kPread, kPwrite, kPwritev, kLseek, kFsync, kFdatasync, kFtruncate, kClose, kFcntl };

// "read", "write", ..., "fcntl".
const char* NameOf(Call call);

struct CallOn {
    Call call;
    int fd;
    size_t size = 0;  // the bytes asked for by a read or a write (the first piece of pwritev)
    int command = 0;  // fcntl's command
};

enum class Outcome {
    kPass,
    kFail,   // fails with the verdict's errno
    kShort,  // a read or write moves half of what was asked (at least one byte); other calls fail
};

struct Verdict {
    Outcome outcome = Outcome::kPass;
    int error = 0;
};

class Hook {
public:
    virtual ~Hook() = default;
    // A file opened as `fd` (not an O_PATH descriptor of a folder on the way); `path` is its
    // name from the root where it could be told, else as it was given.
    virtual void Opened(int /*fd*/, const std::string& /*path*/) {}
    // Before a call on a descriptor: what becomes of it.
    virtual Verdict Before(const CallOn& /*call*/) { return {}; }
};

// Hooks see the calls from Install until Uninstall; a few may be installed at once, and the
// first that does not pass a call decides it. The hook must outlive its installation.
void Install(Hook* hook);
void Uninstall(Hook* hook);

// The system's own call behind the stand-in, for a hook that needs one without being seen.
int RealFcntl(int fd, int command, void* argument);

}  // namespace interposer
