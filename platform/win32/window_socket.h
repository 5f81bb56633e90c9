// Unix-socket pieces that both sides of window messages use.
#pragma once

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstddef>

#include <optional>
#include <string>

namespace win32 {

// Window sockets keep frame boundaries, so a short or long frame is seen as such.
constexpr int kWindowSocketType = SOCK_SEQPACKET;

// False (with `error`) when the path does not fit into a socket address.
bool MakeSocketAddress(const std::string& path, sockaddr_un* address, std::string* error);

// The user of the process at the other end, as the kernel recorded it when the connection was made.
std::optional<uid_t> PeerUser(int fd);

// Raises the soft limit of open descriptors to the hard limit (once per process), so windows
// serve as many clients as the system allows; returns the soft limit in force.
rlim_t RaiseDescriptorLimit();

// How many connections one window keeps when the process may hold `limit` descriptors: all but
// a reserve for the program's own files (cameras' AVI and exchange files, the window system).
size_t ConnectionBudget(rlim_t limit);

}  // namespace win32
