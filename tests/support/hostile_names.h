// What another user or program may put where a file is expected: another user's link, a named
// pipe, a socket, a link to a device.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace testing_support {

// A user other than this one: nobody, or the one next to it when this is nobody.
inline uid_t OtherUser()
{
    return ::geteuid() == 65534 ? 65533 : 65534;
}

// Makes `link` a symbolic link to `target` that belongs to another user. Empty when done, else
// why it could not be (changing a link's owner needs root), for a skip.
inline std::string PlantForeignLink(const std::string& target, const std::string& link)
{
    if (::symlink(target.c_str(), link.c_str()) != 0) return std::string("symlink: ") + std::strerror(errno);
    if (::lchown(link.c_str(), OtherUser(), OtherUser()) != 0) {
        const std::string why = std::string("a link cannot be given to another user: ") + std::strerror(errno);
        ::unlink(link.c_str());
        return why;
    }
    return {};
}

inline bool MakeFifo(const std::string& path)
{
    return ::mkfifo(path.c_str(), 0666) == 0;
}

// A listening Unix socket bound to `path`; the descriptor, -1 on failure.
inline int BindSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Ends the test program if the scope takes longer than `seconds`: an open that blocks on a pipe
// would otherwise hang the test until its time limit.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds)
    {
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
    }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace testing_support
