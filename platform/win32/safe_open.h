// Opening a file whose name comes from outside (a user, a pattern, a controlling application):
// the name may be a link planted by another user, a named pipe, a device or a folder.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>

#include "platform/win32/unique_fd.h"

namespace win32 {

// Which step refused the open; the error says why.
enum class OpenFailure {
    kNone,
    kOpen,            // the name, the open itself, or what it named
    kReadOnly,        // opened to write a file whose permission bits grant no write (EACCES)
    kShareViolation,  // another opener's share mode forbids this one (EBUSY)
    kShareLock,       // the share-mode locks themselves failed
    kTruncate,        // emptying the file failed
};

struct OpenedFile {
    UniqueFd fd;
    int error = 0;          // errno when fd is not valid
    OpenFailure failure = OpenFailure::kNone;
    struct stat status{};   // of the open file when fd is valid
};

// What this opener accesses and what it denies to others (ShareBits of share_lock.h).
struct ShareMode {
    unsigned access = 0;
    unsigned deny = 0;
};

// The platform's read-only attribute: no permission bit grants writing. It holds for root too.
bool ReadOnlyByPermission(const struct stat& status);

// Opens `path` with the open(2) `flags` (O_CLOEXEC is added) and, with O_CREAT, `mode`.
// - A symbolic link in the last component is followed only when it belongs to this user or to
//   root: one of another user's links is refused with EACCES. O_NOFOLLOW refuses every link
//   (ELOOP). The link that was checked is the one followed, read through its own descriptor.
// - The open never blocks (a named pipe without a writer, a device), and anything but a
//   regular file is refused after it: a folder with EISDIR, others with EPERM. Where the name
//   plainly is not a regular file, the open is not even attempted.
// - Opened to write (O_WRONLY, O_RDWR), a read-only file is refused with EACCES.
// - With `share`, the share mode is taken on the open file (see share_lock.h).
// - O_TRUNC empties the file only once all of the above has passed, so a refused open never
//   damages it.
// - Interrupted calls are repeated.
OpenedFile OpenNamedFile(const char* path, int flags, mode_t mode = 0666,
                         std::optional<ShareMode> share = std::nullopt);

}  // namespace win32
