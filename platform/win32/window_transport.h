// Window messages between processes of the same user.
//
// Every top-level window that has a caption is reachable by other processes of the same user:
// it listens on a Unix socket in the per-user runtime folder (RuntimeDirectory: a folder of the
// user's with mode 0700, never a name in a shared folder). The peer's user is checked
// on every connection. Clients find a window by its caption, send a message (synchronous: the
// reply comes once the window's handler has returned and carries its result), post a message
// (asynchronous) and read the window's user-data word.
//
// Between processes wParam, lParam and the result travel as 32 bits, as on the platform the
// programs were written for: wParam arrives zero-extended, lParam and the result sign-extended.
// They are numbers there: a message whose parameters or result are pointers or handles is
// refused before any handler runs (window_transport_filter.h); a send of one is answered 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/runtime_directory.h"
#include "platform/win32/types.h"
#include "platform/win32/unique_fd.h"

namespace win32 {

struct WindowMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The window side: one per reachable top-level window, served on the window's own thread.
class WindowHost {
public:
    // Runs the window's handler for a sent or posted message; for a send, its result is the reply.
    // It may run a nested loop (a modal box) in which Serve is called again, and it may destroy
    // the host (a send's reply still goes out).
    using Dispatch = std::function<LRESULT(const WindowMessage&, bool sent)>;
    using UserData = std::function<uint32_t()>;

    // Nullptr when the window cannot be made reachable; `error` then says why.
    // An empty caption leaves the window reachable by nobody until SetCaption gives it one.
    static std::unique_ptr<WindowHost> Create(const std::string& caption, Dispatch dispatch, UserData userData,
                                              std::string* error = nullptr);
    virtual ~WindowHost() = default;

    // From now on the window is found under `caption` (under none when it is empty).
    virtual bool SetCaption(const std::string& caption, std::string* error = nullptr) = 0;
    // One descriptor that becomes readable whenever Serve has work (connections or frames).
    virtual int PollDescriptor() const = 0;
    // Does all work that is ready without blocking: accepts, reads, dispatches, replies.
    // Re-entrant: a handler's nested loop may call it; frames of the connection whose handler is
    // running wait until that handler has returned, so each connection's order holds.
    virtual void Serve() = 0;
    // Where clients connect (the address FindWindowByCaption gives for this window).
    virtual std::string SocketPath() const = 0;
};

// The reply to a message sent from another process, taken by its handler so that the window's
// thread goes on serving while work that the sender must wait for is finished elsewhere (a file
// made durable). The sender waits as long as the reply is out; other connections are served
// meanwhile, and further messages on the sender's own connection wait behind the reply.
class DeferredReply {
public:
    virtual ~DeferredReply() = default;
    // From any thread, once (later calls do nothing): the reply goes out with `result` when the
    // window's thread next serves, after `beforeReply` has run there. A reply dropped without
    // being completed goes out with 0.
    virtual void Complete(LRESULT result, std::function<void()> beforeReply = {}) = 0;
};

// Within the handler of a message sent from another process: takes its reply, which then goes
// out only once the handler's DeferredReply is completed. Null anywhere else (the handler of a
// posted message, a message sent within the process), and for a reply already taken.
std::shared_ptr<DeferredReply> DeferReply();

// The client side, for controlling applications, tools and tests.
struct WindowAddress {
    std::string socketPath;
    std::string caption;
};

// A window of this user whose caption matches (ignoring ASCII case, as the platform does).
// Nullopt when there is none; `error` is set only when the runtime folder cannot be used.
// Windows of processes that died are skipped and their files removed.
std::optional<WindowAddress> FindWindowByCaption(const std::string& caption, std::string* error = nullptr);

// Timeouts are in milliseconds; a negative one waits as long as it takes.
// False when the window cannot be reached, does not answer within the timeout, or a parameter
// does not fit in 32 bits; `error` then says why.
bool SendWindowMessage(const WindowAddress& window, const WindowMessage& msg, LRESULT* result, int timeoutMs = -1,
                       std::string* error = nullptr);
bool PostWindowMessage(const WindowAddress& window, const WindowMessage& msg, int timeoutMs = -1,
                       std::string* error = nullptr);
bool GetWindowUserData(const WindowAddress& window, uint32_t* value, int timeoutMs = -1,
                       std::string* error = nullptr);

// One connection to a window, for a controller that sends many messages. The window handles the
// messages of one connection in the order they were sent or posted.
class WindowConnection {
public:
    static std::unique_ptr<WindowConnection> Open(const WindowAddress& window, int timeoutMs = -1,
                                                  std::string* error = nullptr);

    bool Send(const WindowMessage& msg, LRESULT* result, int timeoutMs = -1, std::string* error = nullptr);
    bool Post(const WindowMessage& msg, int timeoutMs = -1, std::string* error = nullptr);
    bool GetUserData(uint32_t* value, int timeoutMs = -1, std::string* error = nullptr);

private:
    WindowConnection(UniqueFd fd, std::string socketPath);
    bool Request(uint16_t kind, const WindowMessage& msg, uint32_t* replyValue, int timeoutMs, std::string* error);

    UniqueFd m_fd;
    std::string m_socketPath;
    uint32_t m_lastSerial = 0;
    bool m_broken = false;  // a reply may still be on its way after a timeout
};

}  // namespace win32
