// The window host's side of deferred replies (DeferredReply in window_transport.h): the queue in
// which replies completed on other threads wait for the window's thread, and the scope of a sent
// message's handler, in which DeferReply can take its reply.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/types.h"
#include "platform/win32/unique_fd.h"
#include "platform/win32/window_transport.h"

namespace win32 {

struct ReplyCompletion {
    uint64_t connection = 0;
    uint32_t serial = 0;
    LRESULT result = 0;
    std::function<void()> beforeReply;
};

class ReplyQueue {
public:
    // Null when the system gives no event descriptor; `error` says why.
    static std::shared_ptr<ReplyQueue> Create(std::string* error);

    // Readable while completions wait.
    int Descriptor() const { return m_event.Get(); }
    // From any thread; dropped once the queue is closed.
    void Push(ReplyCompletion completion);
    // On the window's thread: the completions waiting now, in the order they came.
    std::vector<ReplyCompletion> TakeAll();
    // The host is gone: later completions have nobody to go to.
    void Close();

private:
    std::mutex m_lock;
    bool m_closed = false;
    std::vector<ReplyCompletion> m_waiting;
    UniqueFd m_event;
};

// Lives while the handler of one sent message runs, on the window's thread; scopes nest with the
// handlers of nested loops, and DeferReply takes the reply of the innermost.
class SendScope {
public:
    SendScope(std::shared_ptr<ReplyQueue> queue, uint64_t connection, uint32_t serial);
    ~SendScope();
    SendScope(const SendScope&) = delete;
    SendScope& operator=(const SendScope&) = delete;

    // The handler took the reply: the host must not send it.
    bool Deferred() const { return m_deferred; }

private:
    friend std::shared_ptr<DeferredReply> DeferReply();

    std::shared_ptr<ReplyQueue> m_queue;
    uint64_t m_connection;
    uint32_t m_serial;
    bool m_deferred = false;
    SendScope* m_outer;
};

}  // namespace win32
