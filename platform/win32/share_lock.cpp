#include "platform/win32/share_lock.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>

namespace win32 {
namespace {

// One byte per bit of access and of denial, at the top of the offset range.
constexpr off_t kBase = INT64_MAX - 16;
constexpr int kReadAccess = 0, kWriteAccess = 1, kReadDenial = 2, kWriteDenial = 3;  // byte offsets from kBase
constexpr int kShareBytes = 4;

struct flock RangeLock(short type, int first, int count)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kBase + first;
    fl.l_len = count;
    return fl;
}

// The runs of set bits of a 4-bit mask, as (first, count): at most two for any mask.
template <class Each>
bool ForEachRun(unsigned mask, Each each)
{
    for (int first = 0; first < kShareBytes;) {
        if (!(mask & (1u << first))) {
            ++first;
            continue;
        }
        int count = 1;
        while (first + count < kShareBytes && (mask & (1u << (first + count)))) ++count;
        if (!each(first, count)) return false;
        first += count;
    }
    return true;
}

}  // namespace

ShareResult AcquireShareMode(int fd, unsigned access, unsigned deny)
{
    // What this opener advertises, and where another opener's locks would conflict with it.
    unsigned take = 0, check = 0;
    const auto want = [&](bool wanted, int mine, int conflicting) {
        if (!wanted) return;
        take |= 1u << mine;
        check |= 1u << conflicting;
    };
    want(access & kShareRead, kReadAccess, kReadDenial);
    want(access & kShareWrite, kWriteAccess, kWriteDenial);
    want(deny & kShareRead, kReadDenial, kReadAccess);
    want(deny & kShareWrite, kWriteDenial, kWriteAccess);
    // Advertise first, then look: two racing openers may both refuse, never both succeed. Runs
    // of neighbouring bytes are taken and looked at with one call each.
    bool first = true;
    int error = 0;
    const bool taken = ForEachRun(take, [&](int at, int count) {
        struct flock fl = RangeLock(F_RDLCK, at, count);
        if (fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            error = errno;
            return false;
        }
        first = false;
        return true;
    });
    if (!taken) {
        if (error == EBADF && first) return ShareResult::kGranted;  // not readable
        ReleaseShareMode(fd);
        errno = error;
        return error == EAGAIN || error == EACCES ? ShareResult::kViolation : ShareResult::kError;
    }
    const bool free = ForEachRun(check, [&](int at, int count) {
        struct flock fl = RangeLock(F_WRLCK, at, count);
        // True when no other open file description holds a lock on the run. A look that fails
        // has found nothing: the open is refused, not granted unchecked.
        if (fcntl(fd, F_OFD_GETLK, &fl) != 0) {
            error = errno;
            return false;
        }
        return fl.l_type == F_UNLCK;
    });
    if (free) return ShareResult::kGranted;
    ReleaseShareMode(fd);
    if (error != 0) {
        errno = error;
        return ShareResult::kError;
    }
    return ShareResult::kViolation;
}

void ReleaseShareMode(int fd)
{
    struct flock fl = RangeLock(F_UNLCK, 0, kShareBytes);
    fcntl(fd, F_OFD_SETLK, &fl);
}

}  // namespace win32
