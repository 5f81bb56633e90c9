#include "platform/win32/window_socket.h"

#include <cstring>

#include "platform/win32/system_error_text.h"

namespace win32 {

bool MakeSocketAddress(const std::string& path, sockaddr_un* address, std::string* error)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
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

}  // namespace win32
