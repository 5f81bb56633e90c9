// Window messages between processes of the same user.
//
// Every top-level window that has a caption is reachable by other processes of the same user:
// it listens on a Unix socket in the per-user runtime folder ($XDG_RUNTIME_DIR, else a folder of
// our own under /tmp that must be owned by the user with mode 0700). The peer's user is checked
// on every connection. Clients find a window by its caption, send a message (synchronous: the
// reply comes once the window's handler has returned and carries its result), post a message
// (asynchronous) and read the window's user-data word.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/types.h"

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
    // It may run a nested loop (a modal box) in which Serve is called again.
    using Dispatch = std::function<LRESULT(const WindowMessage&, bool sent)>;
    using UserData = std::function<uint32_t()>;

    // Nullptr when the window cannot be made reachable; `error` then says why.
    static std::unique_ptr<WindowHost> Create(const std::string& caption, Dispatch dispatch, UserData userData,
                                              std::string* error = nullptr);
    virtual ~WindowHost() = default;

    virtual void SetCaption(const std::string& caption) = 0;
    // One descriptor that becomes readable whenever Serve has work (connections or frames).
    virtual int PollDescriptor() const = 0;
    // Does all work that is ready without blocking: accepts, reads, dispatches, replies.
    virtual void Serve() = 0;
};

// The client side, for controlling applications, tools and tests.
struct WindowAddress {
    std::string socketPath;
    std::string caption;
};

std::optional<WindowAddress> FindWindowByCaption(const std::string& caption);
// False when the window cannot be reached or answers nothing within the timeout (ms; <0 waits).
bool SendWindowMessage(const WindowAddress& window, const WindowMessage& msg, LRESULT* result, int timeoutMs = -1);
bool PostWindowMessage(const WindowAddress& window, const WindowMessage& msg);
bool GetWindowUserData(const WindowAddress& window, uint32_t* value);

// The per-user runtime folder (created when missing); empty with `error` set when unsafe.
std::string RuntimeDirectory(std::string* error = nullptr);

}  // namespace win32
