// A connection to a window socket without the client library, for frames the library never sends.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/unique_fd.h"
#include "platform/win32/window_wire.h"

namespace testing_support {

inline win32::UniqueFd RawConnect(const std::string& path)
{
    win32::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fd.Reset();
    return fd;
}

inline std::vector<uint8_t> SendFrame(uint32_t message, uint32_t serial = 1)
{
    uint8_t frame[win32::wire::kRequestSize];
    win32::wire::EncodeRequest(win32::wire::Request{win32::wire::Kind::kSend, serial, message, 0, 0}, frame);
    return {frame, frame + sizeof frame};
}

enum class Answer { kReply, kClosed, kSilent };

// What comes back within `ms`: a frame, the end of the connection, or nothing.
inline Answer AwaitAnswer(int fd, int ms)
{
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, ms) <= 0) return Answer::kSilent;
    uint8_t buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    return n > 0 ? Answer::kReply : Answer::kClosed;
}

}  // namespace testing_support
