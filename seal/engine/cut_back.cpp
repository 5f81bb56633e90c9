#include "seal/engine/cut_back.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/win32/retry.h"
#include "seal/engine/engine_io.h"

namespace seal {
namespace {

// A write lease on the open file for as long as it lives. Another opener breaks it, and the
// system then signals the holder: SIGURG, whose default is to be ignored, in place of SIGIO,
// whose default ends the process.
class WriteLease {
public:
    explicit WriteLease(int fd) : m_fd(fd)
    {
        m_held = ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    }
    ~WriteLease()
    {
        if (m_held) ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
    }
    WriteLease(const WriteLease&) = delete;
    WriteLease& operator=(const WriteLease&) = delete;

    bool Held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

}  // namespace

bool CutBackOwnBytes(int fd, uint64_t start, std::span<const BYTE> ours)
{
    // Leases are granted to the file's owner (and to root); for anyone else, or where the file
    // system has none, nothing can be made sure.
    const WriteLease lease(fd);
    if (!lease.Held()) return false;
    uint64_t length = 0;
    if (LengthOf(fd, length) != 0 || length != start + ours.size()) return false;
    std::vector<BYTE> tail(ours.size());
    if (ReadAt(fd, tail.data(), tail.size(), start) != ssize_t(tail.size())) return false;
    if (!std::equal(tail.begin(), tail.end(), ours.begin())) return false;
    return win32::RetryOnInterrupt([&] { return ::ftruncate(fd, off_t(start)); }) == 0;
}

}  // namespace seal
