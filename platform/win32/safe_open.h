// Opening a file whose name comes from outside (a user, a pattern, a controlling application):
// the name may be a link planted by another user, a named pipe, a device or a folder.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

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
    UniqueFd folder;        // with KeepFolder::kYes: the folder it is in, open to be synced
};

// Whether the open also keeps the folder the file was found or made in (invalid when that
// folder cannot be read).
enum class KeepFolder : bool { kNo, kYes };

// What this opener accesses and what it denies to others (ShareBits of share_lock.h).
struct ShareMode {
    unsigned access = 0;
    unsigned deny = 0;
};

// The platform's read-only attribute: no permission bit grants writing. It holds for root too.
bool ReadOnlyByPermission(const struct stat& status);

// Opens `path` with the open(2) `flags` (O_CLOEXEC is added) and, with O_CREAT, `mode`.
// - A symbolic link in any component of the path, in its folders as in its last component, is
//   followed only when it belongs to this user or to root: another user's link is refused with
//   EACCES. O_NOFOLLOW refuses every link in the last component (ELOOP). The link that was
//   checked is the one followed, read through its own descriptor; the system's limit of 40
//   links in one lookup holds.
// - The open never blocks (a named pipe without a writer, a device), and anything but a
//   regular file is refused after it: a folder with EISDIR, others with EPERM. Where the name
//   plainly is not a regular file, the open is not even attempted.
// - Opened to write (O_WRONLY, O_RDWR), a read-only file is refused with EACCES.
// - With `share`, the share mode is taken on the open file (see share_lock.h).
// - O_TRUNC empties the file only once all of the above has passed, so a refused open never
//   damages it.
// - Interrupted calls are repeated.
OpenedFile OpenNamedFile(const char* path, int flags, mode_t mode = 0666,
                         std::optional<ShareMode> share = std::nullopt, KeepFolder keep = KeepFolder::kNo);

struct OpenedFolder {
    UniqueFd fd;       // open for reading its entries
    int error = 0;     // errno when fd is not valid
    std::string path;  // the folder's absolute path with no link in it
};

// Opens the folder `path`, named from outside, to list it: a link in any component, the last
// included, is followed only when it belongs to this user or to root (EACCES otherwise).
OpenedFolder OpenNamedFolder(const char* path);

}  // namespace win32
