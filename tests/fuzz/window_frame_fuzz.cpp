// What a hostile client of the same user can send a window: arbitrary packets on a live window's
// socket, and the frame decoders on their own. The window must go on serving.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/win32/window_transport.h"
#include "platform/win32/window_wire.h"

namespace {

// One host lives for all inputs, so damage done by one input shows in later ones. The runtime
// directory is set before Create, so the host is made with this process's own folder in the
// environment.
win32::WindowHost& Host()
{
    static std::unique_ptr<win32::WindowHost> host = [] {
        static std::string dir = "/tmp/window_frame_fuzz." + std::to_string(getpid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        // The handler returns message plus wParam, which makes the probe's answer predictable:
        // 1201 + 5 = 1206.
        auto h = win32::WindowHost::Create(
            "fuzz target", [](const win32::WindowMessage& m, bool) { return LRESULT(m.message + m.wParam); },
            [] { return 0x424D4154u; });
        if (!h) std::abort();
        return h;
    }();
    return *host;
}

int Connect(const std::string& path)
{
    // A SOCK_SEQPACKET socket keeps packet boundaries, so each send reaches the host as one packet
    // of just that length.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) std::abort();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace win32::wire;
    // Whatever the decoder accepts must encode back to the same bytes, so no accepted field may be
    // dropped or altered. The comparison reads kRequestSize bytes of the input and so relies on
    // shorter input being refused.
    if (auto r = DecodeRequest(data, size)) {
        uint8_t again[kRequestSize];
        EncodeRequest(*r, again);
        if (std::memcmp(again, data, kRequestSize) != 0) std::abort();
    }
    if (auto r = DecodeReply(data, size)) {
        uint8_t again[kReplySize];
        EncodeReply(*r, again);
        if (std::memcmp(again, data, kReplySize) != 0) std::abort();
    }

    // The input as packets: each starts with its length byte.
    win32::WindowHost& host = Host();
    const int fd = Connect(host.SocketPath());
    for (size_t at = 0; at < size;) {
        // The length is capped at what is left: a length byte of 200 with 10 bytes behind it sends
        // 10. Since at < size, the subtraction cannot wrap.
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        ::send(fd, data + at + 1, n, MSG_DONTWAIT | MSG_NOSIGNAL);
        at += n + 1;
        host.Serve();
    }
    host.Serve();
    ::close(fd);
    // Serving once more after the close lets the host notice that the client has gone.
    host.Serve();

    // Still serving: a proper send gets its answer.
    static unsigned runs = 0;
    if (++runs % 256 == 0) {
        const int probe = Connect(host.SocketPath());
        uint8_t frame[kRequestSize];
        EncodeRequest({Kind::kSend, 7, 1201, 5, 0}, frame);
        ::send(probe, frame, sizeof frame, MSG_NOSIGNAL);
        host.Serve();
        host.Serve();
        uint8_t reply[kReplySize];
        // Client and host share this thread, so the reply must be there by now; without
        // MSG_DONTWAIT a missing one would hang here instead of aborting below.
        const ssize_t n = ::recv(probe, reply, sizeof reply, MSG_DONTWAIT);
        const auto decoded = n == ssize_t(kReplySize) ? DecodeReply(reply, kReplySize) : std::nullopt;
        if (!decoded || decoded->value != 1206) std::abort();
        ::close(probe);
        host.Serve();
    }
    return 0;
}
