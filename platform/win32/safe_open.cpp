#include "platform/win32/safe_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/win32/path_walk.h"
#include "platform/win32/retry.h"
#include "platform/win32/share_lock.h"

namespace win32 {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Without a link anywhere in the path the kernel walks it in one call. A link met on the way
// (ELOOP) is left to the walk one folder at a time, and so is everything when the kernel (or a
// filter of system calls) does not offer openat2. The descriptor, or -1 with errno set.
int OpenWithoutLinks(const char* path, int flags, mode_t mode, bool& walkNeeded)
{
    bool answered = false;
    const int fd = OpenNoLinks(AT_FDCWD, path, flags, mode, answered);
    walkNeeded = !answered || (fd < 0 && errno == ELOOP);
    return fd;
}

int RefusalFor(mode_t type)
{
    return S_ISDIR(type) ? EISDIR : EPERM;
}

OpenedFile Failed(int error, OpenFailure failure = OpenFailure::kOpen)
{
    OpenedFile result;
    result.error = error;
    result.failure = failure;
    return result;
}

// The file is open without blocking; only a regular file is kept, and then it blocks as usual.
// `openFlags` are those it was opened with, of which F_SETFL takes only the status flags.
OpenedFile Kept(int fd, int openFlags)
{
    OpenedFile result;
    result.fd.Reset(fd);
    if (::fstat(fd, &result.status) != 0) return Failed(errno);
    if (!S_ISREG(result.status.st_mode)) return Failed(RefusalFor(result.status.st_mode));
    if (::fcntl(fd, F_SETFL, openFlags & ~O_NONBLOCK) != 0) return Failed(errno);
    return result;
}

bool Writes(int flags)
{
    return (flags & O_ACCMODE) != O_RDONLY;
}

// The checks on a regular file now open (with `openFlags`; `flags` are the caller's), in the
// order that keeps a refused open harmless.
OpenedFile Finished(int fd, int openFlags, int flags, std::optional<ShareMode> share)
{
    OpenedFile opened = Kept(fd, openFlags);
    if (!opened.fd.Valid()) return opened;
    if (Writes(flags) && ReadOnlyByPermission(opened.status)) return Failed(EACCES, OpenFailure::kReadOnly);
    if (share) {
        switch (AcquireShareMode(opened.fd.Get(), share->access, share->deny)) {
        case ShareResult::kGranted:
            break;
        case ShareResult::kViolation:
            return Failed(EBUSY, OpenFailure::kShareViolation);
        case ShareResult::kError:
            return Failed(errno, OpenFailure::kShareLock);
        }
    }
    if ((flags & O_TRUNC) && RetryOnInterrupt([&] { return ::ftruncate(opened.fd.Get(), 0); }) != 0)
        return Failed(errno, OpenFailure::kTruncate);
    return opened;
}

}  // namespace

bool ReadOnlyByPermission(const struct stat& status)
{
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

OpenedFile OpenNamedFile(const char* path, int flags, mode_t mode, std::optional<ShareMode> share, KeepFolder keep)
{
    if (!path || !*path) return Failed(ENOENT);
    const int openFlags = (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (keep == KeepFolder::kNo) {
        struct stat st;
        if (::lstat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Failed(RefusalFor(st.st_mode));
        bool walkNeeded = true;
        const int fd = OpenWithoutLinks(path, openFlags, mode, walkNeeded);
        if (fd >= 0) return Finished(fd, openFlags, flags, share);
        if (!walkNeeded) return Failed(errno);
    }
    PathWalk walk(path);
    for (;;) {
        if (const int error = walk.ToLast(); error != 0) return Failed(error);
        const char* last = walk.Last().c_str();
        struct stat st;
        if (::fstatat(walk.Folder(), last, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return Failed(RefusalFor(st.st_mode));
        const int fd = RetryOnInterrupt([&] { return ::openat(walk.Folder(), last, openFlags, mode); });
        if (fd >= 0) {
            OpenedFile opened = Finished(fd, openFlags, flags, share);
            if (opened.fd.Valid() && keep == KeepFolder::kYes)
                opened.folder.Reset(RetryOnInterrupt([&] { return ::openat(walk.Folder(), ".", kFolderFlags); }));
            return opened;
        }
        // ELOOP: the last component is a link.
        if (errno != ELOOP || (flags & O_NOFOLLOW)) return Failed(errno);
        if (const int error = walk.FollowLast(); error != 0) return Failed(error);
    }
}

OpenedFolder OpenNamedFolder(const char* path)
{
    OpenedFolder result;
    result.error = ENOENT;
    if (!path || !*path) return result;
    PathWalk walk(path);
    result.error = walk.ToEnd();
    if (result.error != 0) return result;
    result.fd.Reset(RetryOnInterrupt([&] { return ::openat(walk.Folder(), ".", kFolderFlags); }));
    result.error = result.fd.Valid() ? 0 : errno;
    if (result.fd.Valid()) result.path = walk.FolderPath();
    if (result.fd.Valid() && result.path.empty()) {  // the current folder has no name (removed)
        result.error = errno ? errno : ENOENT;
        result.fd.Reset();
    }
    return result;
}

}  // namespace win32
