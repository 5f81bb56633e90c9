#include "platform/win32/safe_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include "platform/win32/retry.h"
#include "platform/win32/share_lock.h"

namespace win32 {
namespace {

constexpr int kMaxLinks = 40;  // the system's own limit on links followed in one lookup

int OpenRetrying(const char* path, int flags, mode_t mode)
{
    return RetryOnInterrupt([&] { return ::open(path, flags, mode); });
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

// Links another user may have planted are not trusted; root's are part of the system.
bool TrustedOwner(uid_t owner)
{
    return owner == 0 || owner == ::geteuid();
}

// A relative link target is taken from the link's own folder.
std::string Resolve(const std::string& linkPath, const std::string& target)
{
    if (!target.empty() && target[0] == '/') return target;
    const auto slash = linkPath.find_last_of('/');
    return slash == std::string::npos ? target : linkPath.substr(0, slash + 1) + target;
}

// Replaces `name` by the target of the link it names, read through the link's own descriptor so
// that the link whose owner was checked is the one followed. A name that is no longer a link
// stays as it is. Returns 0 or the errno of the refusal.
int FollowTrustedLink(std::string& name)
{
    UniqueFd link(OpenRetrying(name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
    if (!link.Valid()) return errno;
    struct stat st;
    if (::fstat(link.Get(), &st) != 0) return errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    if (!TrustedOwner(st.st_uid)) return EACCES;
    char target[PATH_MAX];
    const ssize_t n = ::readlinkat(link.Get(), "", target, sizeof target);
    if (n < 0) return errno;
    if (size_t(n) >= sizeof target) return ENAMETOOLONG;
    name = Resolve(name, std::string(target, size_t(n)));
    return 0;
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

// The checks on a regular file now open, in the order that keeps a refused open harmless.
OpenedFile Checked(OpenedFile opened, int flags, std::optional<ShareMode> share)
{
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

OpenedFile OpenNamedFile(const char* path, int flags, mode_t mode, std::optional<ShareMode> share)
{
    if (!path || !*path) return Failed(ENOENT);
    const bool refuseLinks = (flags & O_NOFOLLOW) != 0;
    const int openFlags = (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    std::string name = path;
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return Failed(RefusalFor(st.st_mode));
        const int fd = OpenRetrying(name.c_str(), openFlags, mode);
        if (fd >= 0) {
            OpenedFile opened = Kept(fd, openFlags);
            if (!opened.fd.Valid()) return opened;
            return Checked(std::move(opened), flags, share);
        }
        // ELOOP: the last component is a link, or the lookup met too many.
        if (errno != ELOOP || refuseLinks || links == kMaxLinks) return Failed(errno);
        if (const int error = FollowTrustedLink(name); error != 0) return Failed(error);
    }
}

}  // namespace win32
