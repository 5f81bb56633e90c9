// Opening a file whose name comes from outside (a user, a pattern, a controlling application):
// the name may be a link planted by another user, a named pipe, a device or a folder.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "platform/win32/unique_fd.h"

namespace win32 {

struct OpenedFile {
    UniqueFd fd;
    int error = 0;          // errno when fd is not valid
    struct stat status{};   // of the open file when fd is valid
};

// Opens `path` with the open(2) `flags` (O_CLOEXEC is added) and, with O_CREAT, `mode`.
// - A symbolic link in the last component is followed only when it belongs to this user or to
//   root: one of another user's links is refused with EACCES. O_NOFOLLOW refuses every link
//   (ELOOP). The link that was checked is the one followed, read through its own descriptor.
// - The open never blocks (a named pipe without a writer, a device), and anything but a
//   regular file is refused after it: a folder with EISDIR, others with EPERM. Where the name
//   plainly is not a regular file, the open is not even attempted.
// - Interrupted calls are repeated.
// O_TRUNC is the caller's to do once its own checks have passed.
OpenedFile OpenNamedFile(const char* path, int flags, mode_t mode = 0666);

}  // namespace win32
