#include "platform/win32/share_lock.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>

namespace win32 {
namespace {

// One byte per bit of access and of denial, at the top of the offset range.
constexpr off_t kBase = INT64_MAX - 16;
constexpr off_t kAccessByte[2] = {kBase + 0, kBase + 1};  // read, write
constexpr off_t kDenyByte[2] = {kBase + 2, kBase + 3};    // read, write

struct flock ByteLock(short type, off_t at)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = at;
    fl.l_len = 1;
    return fl;
}

bool Take(int fd, off_t at)
{
    struct flock fl = ByteLock(F_RDLCK, at);
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

void Drop(int fd, off_t at)
{
    struct flock fl = ByteLock(F_UNLCK, at);
    fcntl(fd, F_OFD_SETLK, &fl);
}

// True when another open file description holds any lock on the byte.
bool HeldByOther(int fd, off_t at)
{
    struct flock fl = ByteLock(F_WRLCK, at);
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace

ShareResult AcquireShareMode(int fd, unsigned access, unsigned deny)
{
    off_t taken[4];
    int count = 0;
    auto dropAll = [&] {
        for (int i = 0; i < count; ++i) Drop(fd, taken[i]);
    };
    // Advertise first, then look: two racing openers may both refuse, never both succeed.
    for (int bit = 0; bit < 2; ++bit) {
        const unsigned mask = 1u << bit;
        const off_t bytes[2] = {(access & mask) ? kAccessByte[bit] : -1, (deny & mask) ? kDenyByte[bit] : -1};
        for (off_t at : bytes) {
            if (at < 0) continue;
            if (!Take(fd, at)) {
                if (errno == EBADF && count == 0) return ShareResult::kGranted;  // not readable
                const bool busy = errno == EAGAIN || errno == EACCES;
                dropAll();
                return busy ? ShareResult::kViolation : ShareResult::kError;
            }
            taken[count++] = at;
        }
    }
    for (int bit = 0; bit < 2; ++bit) {
        const unsigned mask = 1u << bit;
        const bool conflict = ((access & mask) && HeldByOther(fd, kDenyByte[bit])) ||
                              ((deny & mask) && HeldByOther(fd, kAccessByte[bit]));
        if (conflict) {
            dropAll();
            return ShareResult::kViolation;
        }
    }
    return ShareResult::kGranted;
}

void ReleaseShareMode(int fd)
{
    struct flock fl = ByteLock(F_UNLCK, kBase);
    fl.l_len = 4;  // the access and denial bytes
    fcntl(fd, F_OFD_SETLK, &fl);
}

}  // namespace win32
