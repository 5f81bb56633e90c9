// The client side of window messages: finding a window and talking to it.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

#include "platform/win32/retry.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/window_files.h"
#include "platform/win32/window_socket.h"
#include "platform/win32/window_transport.h"
#include "platform/win32/window_wire.h"

namespace win32 {
namespace {

using Clock = std::chrono::steady_clock;
// poll cannot wait for room in a listener's backlog, so Connect sleeps this long between attempts.
constexpr auto kBusyRetryPause = std::chrono::milliseconds(5);

// A fixed end on the steady clock, shared by all steps of one operation, so that retries and
// interrupted calls do not extend the wait. A negative timeout never ends; zero has expired from
// the start.
class Deadline {
public:
    explicit Deadline(int timeoutMs)
        : m_endless(timeoutMs < 0), m_end(Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0)))
    {
    }
    bool Expired() const { return !m_endless && Clock::now() >= m_end; }
    // What poll takes: -1 for no end.
    int RemainingMs() const
    {
        if (m_endless) return -1;
        // Rounded up, so 0.4 ms left becomes 1 and poll does not spin on a zero timeout just
        // before the end. A deadline already past gives 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, INT_MAX));
    }

private:
    bool m_endless;
    Clock::time_point m_end;
};

// Waits until `fd` is ready or the deadline passes. An error or hang-up on the socket also counts
// as ready: the send or recv that follows then reports the cause.
bool WaitFor(int fd, short events, const Deadline& deadline, const std::string& path, std::string* error)
{
    const int n = RetryOnInterrupt([&] {
        // Built anew on each retry, with the time that is left by then.
        pollfd entry{fd, events, 0};
        return ::poll(&entry, 1, deadline.RemainingMs());
    });
    if (n > 0) return true;
    if (n == 0) return Fail(error, "no answer from window " + path + " in time");
    return Fail(error, ErrnoText("poll", path, errno));
}

// Only kDead lets FindWindowByCaption delete a window's files, so every doubtful outcome must be
// kUnknown.
enum class Probe { kAlive, kDead, kUnknown };

// One connection attempt without waiting: a full backlog still means someone listens.
Probe ProbeWindow(const std::string& path)
{
    sockaddr_un address{};
    if (!MakeSocketAddress(path, &address, nullptr)) return Probe::kUnknown;
    UniqueFd fd(::socket(AF_UNIX, kWindowSocketType | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid()) return Probe::kUnknown;
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return PeerUser(fd.Get()) == ::geteuid() ? Probe::kAlive : Probe::kUnknown;
    if (errno == EAGAIN) return Probe::kAlive;
    // Refused means the socket file is there but nobody listens on it; ENOENT means the file
    // itself is gone.
    if (errno == ECONNREFUSED || errno == ENOENT) return Probe::kDead;
    return Probe::kUnknown;
}

// Ignores case for ASCII letters only, whatever the locale; other bytes, such as those of UTF-8
// sequences, must match exactly.
bool SameCaption(const std::string& a, const std::string& b)
{
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c); };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// Sets `*out` only on success. The socket stays non-blocking afterwards, which the EAGAIN handling
// in Request relies on.
bool Connect(const std::string& path, const Deadline& deadline, UniqueFd* out, std::string* error)
{
    sockaddr_un address{};
    if (!MakeSocketAddress(path, &address, error)) return false;
    UniqueFd fd(::socket(AF_UNIX, kWindowSocketType | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid()) return Fail(error, ErrnoText("socket", "", errno));
    auto connectNow = [&] {
        return RetryOnInterrupt(
            [&] { return ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address); });
    };
    // EAGAIN means the backlog is full, the one failure worth repeating. The deadline is checked
    // after an attempt, so a zero timeout still tries once.
    while (connectNow() != 0) {
        if (errno != EAGAIN) return Fail(error, ErrnoText("connect", path, errno));
        if (deadline.Expired()) return Fail(error, "window " + path + " accepts no connection in time");
        std::this_thread::sleep_for(kBusyRetryPause);
    }
    // The folder is ours alone, yet a socket of another user must never be taken for our window.
    const auto peer = PeerUser(fd.Get());
    if (!peer) return Fail(error, ErrnoText("read peer credentials of", path, errno));
    if (*peer != ::geteuid()) return Fail(error, "window " + path + " belongs to user " + std::to_string(*peer));
    *out = std::move(fd);
    return true;
}

// Narrows the pointer-sized parameters to the 32 bits of the wire and refuses values that would
// lose bits.
bool ToWire(const WindowMessage& msg, wire::Request* request, std::string* error)
{
    if (msg.wParam > UINT32_MAX) return Fail(error, "wParam does not fit in 32 bits");
    // Both the signed and the unsigned reading of 32 bits are accepted: -1 and 4294967295 pass,
    // and both travel as -1.
    if (msg.lParam < INT32_MIN || msg.lParam > LPARAM(UINT32_MAX)) return Fail(error, "lParam does not fit in 32 bits");
    request->message = msg.message;
    request->wParam = uint32_t(msg.wParam);
    request->lParam = int32_t(uint32_t(msg.lParam));
    return true;
}

}  // namespace

// Returns the first living window, in order of id, whose caption matches, with the caption as it
// was published. Finding none, or asking for an empty caption, gives nullopt without adding an
// error text.
std::optional<WindowAddress> FindWindowByCaption(const std::string& caption, std::string* error)
{
    const std::string dir = RuntimeDirectory(error);
    if (dir.empty() || caption.empty()) return std::nullopt;
    for (const auto& files : ListPublishedWindows(dir)) {
        const auto published = ReadCaptionFile(files.captionPath);
        if (!published || !SameCaption(*published, caption)) continue;
        switch (ProbeWindow(files.socketPath)) {
        case Probe::kAlive:
            return WindowAddress{files.socketPath, *published};
        case Probe::kDead:
            // Clears up after a process that ended without removing its files. Dead windows with
            // other captions are not probed and stay.
            RemoveWindowFiles(files);
            break;
        case Probe::kUnknown:
            break;
        }
    }
    return std::nullopt;
}

WindowConnection::WindowConnection(UniqueFd fd, std::string socketPath)
    : m_fd(std::move(fd)), m_socketPath(std::move(socketPath))
{
}

std::unique_ptr<WindowConnection> WindowConnection::Open(const WindowAddress& window, int timeoutMs,
                                                         std::string* error)
{
    UniqueFd fd;
    if (!Connect(window.socketPath, Deadline(timeoutMs), &fd, error)) return nullptr;
    return std::unique_ptr<WindowConnection>(new WindowConnection(std::move(fd), window.socketPath));
}

// Sends one frame and, for kinds that have a reply, waits for it. `replyValue` must not be null
// for those kinds; Post may pass null because its kind is expected to have none.
bool WindowConnection::Request(uint16_t kind, const WindowMessage& msg, uint32_t* replyValue, int timeoutMs,
                               std::string* error)
{
    if (m_broken) return Fail(error, "connection to window " + m_socketPath + " failed earlier");
    wire::Request request;
    request.kind = wire::Kind(kind);
    // Checked before m_broken is set, so a parameter that does not fit leaves the connection
    // usable.
    if (!ToWire(msg, &request, error)) return false;
    request.serial = ++m_lastSerial;
    uint8_t frame[wire::kRequestSize];
    wire::EncodeRequest(request, frame);

    // Whatever fails from here on leaves the connection in an unknown state.
    m_broken = true;
    // After a timeout the reply may still arrive and would be read as the answer to the next
    // request. So m_broken is cleared only on full success, and otherwise later requests fail at
    // once.
    const Deadline deadline(timeoutMs);
    auto sendFrame = [&] {
        // MSG_NOSIGNAL turns a closed peer into EPIPE; without it SIGPIPE could end the process.
        return RetryOnInterrupt([&] { return ::send(m_fd.Get(), frame, sizeof frame, MSG_NOSIGNAL); });
    };
    while (sendFrame() != ssize_t(sizeof frame)) {
        if (errno != EAGAIN) return Fail(error, ErrnoText("send to window", m_socketPath, errno));
        if (!WaitFor(m_fd.Get(), POLLOUT, deadline, m_socketPath, error)) return false;
    }
    const auto replyKind = wire::ReplyKindFor(request.kind);
    // Without a reply, success means only that the socket took the frame, not that the window
    // handled the message.
    if (!replyKind) {
        m_broken = false;
        return true;
    }
    uint8_t answer[wire::kReplySize + 1];  // one byte more shows a frame that is too long
    ssize_t n;
    // A socket reported as ready can still give EAGAIN; the loop then waits again under the same
    // deadline.
    for (;;) {
        if (!WaitFor(m_fd.Get(), POLLIN, deadline, m_socketPath, error)) return false;
        n = RetryOnInterrupt([&] { return ::recv(m_fd.Get(), answer, sizeof answer, 0); });
        if (n >= 0 || errno != EAGAIN) break;
    }
    if (n < 0) return Fail(error, ErrnoText("receive from window", m_socketPath, errno));
    if (n == 0) return Fail(error, "window " + m_socketPath + " closed the connection without answering");
    const auto reply = wire::DecodeReply(answer, size_t(n));
    // The serial ties the answer to this request, so a reply meant for another one is refused.
    if (!reply || reply->kind != *replyKind || reply->serial != request.serial)
        return Fail(error, "window " + m_socketPath + " answered with a malformed frame");
    *replyValue = reply->value;
    m_broken = false;
    return true;
}

bool WindowConnection::Send(const WindowMessage& msg, LRESULT* result, int timeoutMs, std::string* error)
{
    uint32_t value = 0;
    if (!Request(uint16_t(wire::Kind::kSend), msg, &value, timeoutMs, error)) return false;
    // Sign-extended through int32_t: 0xFFFFFFFF on the wire becomes -1, not 4294967295.
    if (result) *result = LRESULT(int32_t(value));
    return true;
}

bool WindowConnection::Post(const WindowMessage& msg, int timeoutMs, std::string* error)
{
    return Request(uint16_t(wire::Kind::kPost), msg, nullptr, timeoutMs, error);
}

bool WindowConnection::GetUserData(uint32_t* value, int timeoutMs, std::string* error)
{
    uint32_t word = 0;
    if (!Request(uint16_t(wire::Kind::kGetUserData), WindowMessage{}, &word, timeoutMs, error)) return false;
    // Unlike a message result, the word stays unsigned.
    if (value) *value = word;
    return true;
}

// Connects, sends and disconnects within one timeout: if connecting takes 300 of 1000 ms, about
// 700 remain for the answer. A negative timeout stays endless in both steps.
bool SendWindowMessage(const WindowAddress& window, const WindowMessage& msg, LRESULT* result, int timeoutMs,
                       std::string* error)
{
    const Deadline deadline(timeoutMs);
    auto connection = WindowConnection::Open(window, timeoutMs, error);
    return connection && connection->Send(msg, result, deadline.RemainingMs(), error);
}

// Same time budget as SendWindowMessage, but returns once the frame is sent, without a result from
// the window.
bool PostWindowMessage(const WindowAddress& window, const WindowMessage& msg, int timeoutMs, std::string* error)
{
    const Deadline deadline(timeoutMs);
    auto connection = WindowConnection::Open(window, timeoutMs, error);
    return connection && connection->Post(msg, deadline.RemainingMs(), error);
}

bool GetWindowUserData(const WindowAddress& window, uint32_t* value, int timeoutMs, std::string* error)
{
    const Deadline deadline(timeoutMs);
    auto connection = WindowConnection::Open(window, timeoutMs, error);
    return connection && connection->GetUserData(value, deadline.RemainingMs(), error);
}

}  // namespace win32
