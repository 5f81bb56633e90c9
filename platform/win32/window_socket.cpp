/*
 * Builds socket addresses, asks the kernel who is at the other end, and turns the process's
 * descriptor limit into the number of connections a window may keep.
 */
#include "platform/win32/window_socket.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win32/system_error_text.h"

namespace win32 {

bool MakeSocketAddress(const std::string& path, sockaddr_un* address, std::string* error)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // Equality is refused too, because the copy below includes the terminating zero.
    if (path.size() >= sizeof address->sun_path) return Fail(error, "socket path too long: " + path);
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::optional<uid_t> PeerUser(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

rlim_t RaiseDescriptorLimit()
{
    static std::once_flag raised;
    std::call_once(raised, [] {
        rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);  // a refusal leaves the limit as it was
    });
    // Read afresh on each call, since the raise above runs once and may have been refused.
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    return limit.rlim_cur;
}

size_t ConnectionBudget(rlim_t limit)
{
    constexpr rlim_t kReserved = 256;
    constexpr rlim_t kMostConnections = rlim_t(1) << 20;  // an unlimited process still has an end
    const rlim_t usable = std::min(limit, kMostConnections + kReserved);
    // The two branches meet at 512: limits of 1024, 512 and 100 give 768, 256 and 50, and 0 still
    // gives 1.
    return size_t(usable > 2 * kReserved ? usable - kReserved : std::max<rlim_t>(usable / 2, 1));
}

}  // namespace win32
