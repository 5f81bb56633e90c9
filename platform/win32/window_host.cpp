// The window side of window messages: a listening socket, its connections and one epoll
// descriptor over all of them, served from the window's event loop.
#include <sys/epoll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <list>
#include <map>
#include <optional>

#include "platform/win32/deferred_replies.h"
#include "platform/win32/retry.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/window_files.h"
#include "platform/win32/window_socket.h"
#include "platform/win32/window_transport.h"
#include "platform/win32/window_transport_filter.h"
#include "platform/win32/window_wire.h"

namespace win32 {
namespace {

constexpr uint64_t kListenerKey = 0;
constexpr uint64_t kRepliesKey = UINT64_MAX;  // connections count up from 1 and never get here
constexpr int kEventsPerServe = 32;
constexpr int kAcceptsPerServe = 64;

struct Connection {
    UniqueFd fd;
    uint64_t key = 0;
    bool busy = false;  // its handler is running, or its reply is deferred; its further frames wait
    std::list<uint64_t>::iterator place;  // in the order of idleness
};

WindowMessage FromWire(const wire::Request& request)
{
    // wParam is unsigned on the platform, lParam signed: widened as a 32-bit program would see them.
    return WindowMessage{request.message, WPARAM(request.wParam), LPARAM(request.lParam)};
}

bool SendReply(int fd, wire::Kind kind, uint32_t serial, uint32_t value)
{
    uint8_t frame[wire::kReplySize];
    wire::EncodeReply(wire::Reply{kind, serial, value}, frame);
    // Never blocks the window: a client that does not read its replies loses its connection.
    return RetryOnInterrupt([&] { return ::send(fd, frame, sizeof frame, MSG_NOSIGNAL | MSG_DONTWAIT); }) ==
           ssize_t(sizeof frame);
}

class SocketWindowHost final : public WindowHost {
public:
    SocketWindowHost(WindowFiles files, Dispatch dispatch, UserData userData)
        : m_files(std::move(files)),
          m_dispatch(std::make_shared<const Dispatch>(std::move(dispatch))),
          m_userData(std::move(userData)),
          m_owner(::getpid())
    {
    }

    ~SocketWindowHost() override
    {
        *m_alive = false;
        if (m_replies) m_replies->Close();
        // A forked child inherits the host but must not take the parent's window away.
        if (m_bound && ::getpid() == m_owner) RemoveWindowFiles(m_files);
    }

    bool Listen(std::string* error);

    bool SetCaption(const std::string& caption, std::string* error) override
    {
        if (caption.empty()) {
            RemoveCaptionFile(m_files);
            return true;
        }
        return WriteCaptionFile(m_files, caption, error);
    }

    int PollDescriptor() const override { return m_epoll.Get(); }
    std::string SocketPath() const override { return m_files.socketPath; }
    void Serve() override;

private:
    void AcceptPending();
    // Sends the deferred replies completed meanwhile; false when the host was destroyed.
    bool ServeReplies();
    // Accepts one waiting client; false when none waits or the descriptors have run out.
    bool AcceptOne();
    // Makes room for a new connection; false when every connection is busy.
    bool CloseIdlest();
    void Refuse();
    void Touch(Connection& connection);
    // False when the host was destroyed by a handler; nothing of it may be touched then.
    bool ServeConnection(uint64_t key);
    bool Handle(const std::shared_ptr<Connection>& connection, const wire::Request& request);
    bool RunHandler(const std::shared_ptr<Connection>& connection, const wire::Request& request,
                    const WindowMessage& message);
    // Connections are watched one event at a time (EPOLLONESHOT): after each, a connection
    // is out of the poll set until Rearm, so a running handler's nested loops neither serve nor
    // spin on it, and no call is spent taking it out.
    bool Watch(const Connection& connection);
    bool Rearm(const Connection& connection);
    void Unwatch(const Connection& connection);
    void Close(uint64_t key);

    WindowFiles m_files;
    std::shared_ptr<const Dispatch> m_dispatch;  // held by a running handler even if the host goes
    UserData m_userData;
    pid_t m_owner;
    bool m_bound = false;
    UniqueFd m_listener;
    UniqueFd m_epoll;
    std::map<uint64_t, std::shared_ptr<Connection>> m_connections;
    std::list<uint64_t> m_idleness;  // connection keys, the one idle longest first
    size_t m_maxConnections = ConnectionBudget(RaiseDescriptorLimit());
    UniqueFd m_spare;  // given up for a moment to refuse a client when descriptors run out
    uint64_t m_nextKey = kListenerKey + 1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<ReplyQueue> m_replies;
};

bool SocketWindowHost::Listen(std::string* error)
{
    sockaddr_un address{};
    if (!MakeSocketAddress(m_files.socketPath, &address, error)) return false;
    m_listener.Reset(::socket(AF_UNIX, kWindowSocketType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_listener.Valid()) return Fail(error, ErrnoText("socket", "", errno));
    if (::bind(m_listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Fail(error, ErrnoText("bind", m_files.socketPath, errno));
    m_bound = true;
    if (::chmod(m_files.socketPath.c_str(), S_IRUSR | S_IWUSR) != 0)
        return Fail(error, ErrnoText("set mode of", m_files.socketPath, errno));
    if (::listen(m_listener.Get(), SOMAXCONN) != 0) return Fail(error, ErrnoText("listen", m_files.socketPath, errno));
    m_spare.Reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    m_epoll.Reset(::epoll_create1(EPOLL_CLOEXEC));
    if (!m_epoll.Valid()) return Fail(error, ErrnoText("epoll_create1", "", errno));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenerKey;
    if (::epoll_ctl(m_epoll.Get(), EPOLL_CTL_ADD, m_listener.Get(), &event) != 0)
        return Fail(error, ErrnoText("epoll_ctl", "", errno));
    m_replies = ReplyQueue::Create(error);
    if (!m_replies) return false;
    event.data.u64 = kRepliesKey;
    if (::epoll_ctl(m_epoll.Get(), EPOLL_CTL_ADD, m_replies->Descriptor(), &event) != 0)
        return Fail(error, ErrnoText("epoll_ctl", "", errno));
    return true;
}

void SocketWindowHost::Serve()
{
    const std::shared_ptr<bool> alive = m_alive;
    epoll_event events[kEventsPerServe];
    const int n = ::epoll_wait(m_epoll.Get(), events, kEventsPerServe, 0);
    for (int i = 0; i < n; ++i) {
        // Events of this batch may already have been served by a nested Serve; each step below
        // looks its connection up again and reads without waiting.
        if (events[i].data.u64 == kListenerKey) {
            AcceptPending();
        } else if (events[i].data.u64 == kRepliesKey) {
            if (!ServeReplies()) return;
        } else if (!ServeConnection(events[i].data.u64) || !*alive) {
            return;
        }
    }
}

void SocketWindowHost::AcceptPending()
{
    for (int i = 0; i < kAcceptsPerServe; ++i) {
        if (AcceptOne()) continue;
        if (errno != EMFILE && errno != ENFILE) return;
        // Out of descriptors: the connection idle longest makes room, else the client is refused
        // rather than left waiting (the listener would stay readable for ever).
        if (!CloseIdlest()) Refuse();
    }
}

bool SocketWindowHost::AcceptOne()
{
    UniqueFd fd;
    for (;;) {
        fd.Reset(RetryOnInterrupt(
            [&] { return ::accept4(m_listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC); }));
        if (fd.Valid()) break;
        if (errno != ECONNABORTED) return false;
    }
    // Another user's process gets nothing: its connection is closed before anything is read.
    if (PeerUser(fd.Get()) != ::geteuid()) return true;
    // A client that connects and never speaks must not lock others out: near the limit, the
    // connection idle longest goes.
    if (m_connections.size() >= m_maxConnections && !CloseIdlest()) return true;
    auto connection = std::make_shared<Connection>();
    connection->fd = std::move(fd);
    connection->key = m_nextKey++;
    if (!Watch(*connection)) return true;
    connection->place = m_idleness.insert(m_idleness.end(), connection->key);
    m_connections.emplace(connection->key, std::move(connection));
    return true;
}

bool SocketWindowHost::ServeReplies()
{
    const std::shared_ptr<bool> alive = m_alive;
    for (ReplyCompletion& done : m_replies->TakeAll()) {
        if (done.beforeReply) done.beforeReply();
        if (!*alive) return false;
        const auto found = m_connections.find(done.connection);
        if (found == m_connections.end()) continue;  // closed meanwhile
        Connection& connection = *found->second;
        connection.busy = false;
        if (!SendReply(connection.fd.Get(), wire::Kind::kSendReply, done.serial, uint32_t(done.result)) ||
            !Rearm(connection))
            Close(done.connection);
    }
    return true;
}

bool SocketWindowHost::CloseIdlest()
{
    for (const uint64_t key : m_idleness) {
        if (m_connections.at(key)->busy) continue;  // its handler runs: not idle
        Close(key);
        return true;
    }
    return false;
}

void SocketWindowHost::Refuse()
{
    m_spare.Reset();
    UniqueFd(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    m_spare.Reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

void SocketWindowHost::Touch(Connection& connection)
{
    m_idleness.splice(m_idleness.end(), m_idleness, connection.place);
}

bool SocketWindowHost::ServeConnection(uint64_t key)
{
    const auto found = m_connections.find(key);
    if (found == m_connections.end() || found->second->busy) return true;
    const std::shared_ptr<Connection> connection = found->second;
    uint8_t frame[wire::kRequestSize + 1];  // one byte more shows a frame that is too long
    const ssize_t n = ::recv(connection->fd.Get(), frame, sizeof frame, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        if (!Rearm(*connection)) Close(key);
        return true;
    }
    Touch(*connection);
    const auto request = n > 0 ? wire::DecodeRequest(frame, size_t(n)) : std::nullopt;
    if (!request) {  // closed by the peer, failed, or malformed: this connection ends, nothing else
        Close(key);
        return true;
    }
    return Handle(connection, *request);
}

bool SocketWindowHost::Handle(const std::shared_ptr<Connection>& connection, const wire::Request& request)
{
    if (request.kind == wire::Kind::kGetUserData) {
        const uint32_t word = m_userData ? m_userData() : 0;
        if (!SendReply(connection->fd.Get(), wire::Kind::kUserDataReply, request.serial, word) || !Rearm(*connection))
            Close(connection->key);
        return true;
    }
    const std::optional<WindowMessage> admitted = AdmitForeignMessage(FromWire(request));
    if (!admitted) {  // a pointer from another process: no handler sees it, a send gets 0
        const bool replied =
            request.kind != wire::Kind::kSend || SendReply(connection->fd.Get(), wire::Kind::kSendReply, request.serial, 0);
        if (!replied || !Rearm(*connection)) Close(connection->key);
        return true;
    }
    return RunHandler(connection, request, *admitted);
}

bool SocketWindowHost::RunHandler(const std::shared_ptr<Connection>& connection, const wire::Request& request,
                                  const WindowMessage& message)
{
    const bool sent = request.kind == wire::Kind::kSend;
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<const Dispatch> dispatch = m_dispatch;
    // Out of the poll set while its handler runs (since its event), so nested loops neither
    // serve nor spin on it.
    connection->busy = true;
    LRESULT result = 0;
    bool deferred = false;
    try {
        std::optional<SendScope> scope;
        if (sent) scope.emplace(m_replies, connection->key, request.serial);
        result = *dispatch ? (*dispatch)(message, sent) : 0;
        deferred = scope && scope->Deferred();
    } catch (...) {
        // The client gets no reply; the host stays consistent for the caller that handles this.
        if (*alive) Close(connection->key);
        throw;
    }
    // A deferred reply leaves the connection busy and out of the poll set until it goes out.
    if (deferred) return *alive;
    connection->busy = false;
    bool replied = true;
    if (sent) replied = SendReply(connection->fd.Get(), wire::Kind::kSendReply, request.serial, uint32_t(result));
    if (!*alive) return false;
    if (!replied || !Rearm(*connection)) Close(connection->key);
    return true;
}

void SocketWindowHost::Close(uint64_t key)
{
    const auto found = m_connections.find(key);
    if (found == m_connections.end()) return;
    // Taken out of the poll set explicitly: a forked child may hold a copy of the descriptor,
    // and the poll set would go on reporting it after our close.
    Unwatch(*found->second);
    m_idleness.erase(found->second->place);
    m_connections.erase(found);
}

bool SocketWindowHost::Watch(const Connection& connection)
{
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = connection.key;
    return ::epoll_ctl(m_epoll.Get(), EPOLL_CTL_ADD, connection.fd.Get(), &event) == 0;
}

bool SocketWindowHost::Rearm(const Connection& connection)
{
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.u64 = connection.key;
    return ::epoll_ctl(m_epoll.Get(), EPOLL_CTL_MOD, connection.fd.Get(), &event) == 0;
}

void SocketWindowHost::Unwatch(const Connection& connection)
{
    ::epoll_ctl(m_epoll.Get(), EPOLL_CTL_DEL, connection.fd.Get(), nullptr);
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Create(const std::string& caption, Dispatch dispatch, UserData userData,
                                               std::string* error)
{
    const std::string dir = RuntimeDirectory(error);
    if (dir.empty()) return nullptr;
    auto files = NewWindowFiles(dir, error);
    if (!files) return nullptr;
    auto host = std::make_unique<SocketWindowHost>(std::move(*files), std::move(dispatch), std::move(userData));
    // The caption is published last: a finder only meets windows that already listen.
    if (!host->Listen(error) || !host->SetCaption(caption, error)) return nullptr;
    return host;
}

}  // namespace win32
