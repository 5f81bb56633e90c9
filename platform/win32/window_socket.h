// Unix-socket pieces that both sides of window messages use.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <optional>
#include <string>

namespace win32 {

// Window sockets keep frame boundaries, so a short or long frame is seen as such.
constexpr int kWindowSocketType = SOCK_SEQPACKET;

// False (with `error`) when the path does not fit into a socket address.
bool MakeSocketAddress(const std::string& path, sockaddr_un* address, std::string* error);

// The user of the process at the other end, as the kernel recorded it when the connection was made.
std::optional<uid_t> PeerUser(int fd);

}  // namespace win32
