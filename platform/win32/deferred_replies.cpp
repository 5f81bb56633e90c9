/*
 * Carries replies finished on any thread back to the window's thread, through a locked list paired
 * with an eventfd that wakes it. SendScope objects form a thread-local chain of the messages being
 * handled; DeferReply turns the innermost into a QueuedReply, whose completion is pushed to the
 * queue for TakeAll to collect. Each reply shares ownership of the queue, so it can complete after
 * the host has let go.
 */
#include "platform/win32/deferred_replies.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/win32/retry.h"
#include "platform/win32/system_error_text.h"
#include "platform/win32/window_transport.h"

namespace win32 {
namespace {

thread_local SendScope* t_innermost = nullptr;

class QueuedReply final : public DeferredReply {
public:
    QueuedReply(std::shared_ptr<ReplyQueue> queue, uint64_t connection, uint32_t serial)
        : m_queue(std::move(queue)), m_connection(connection), m_serial(serial)
    {
    }
    // The sender must not wait for ever for a reply nobody will give.
    ~QueuedReply() override { Complete(0, {}); }

    void Complete(LRESULT result, std::function<void()> beforeReply) override
    {
        // The exchange lets one call through, so after an explicit Complete the destructor's own
        // call adds no second reply.
        if (m_done.exchange(true)) return;
        m_queue->Push({m_connection, m_serial, result, std::move(beforeReply)});
    }

private:
    std::shared_ptr<ReplyQueue> m_queue;
    uint64_t m_connection;
    uint32_t m_serial;
    std::atomic<bool> m_done{false};
};

}  // namespace

std::shared_ptr<ReplyQueue> ReplyQueue::Create(std::string* error)
{
    auto queue = std::make_shared<ReplyQueue>();
    queue->m_event.Reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!queue->m_event.Valid()) {
        Fail(error, ErrnoText("eventfd", "", errno));
        return nullptr;
    }
    return queue;
}

void ReplyQueue::Push(ReplyCompletion completion)
{
    std::lock_guard lock(m_lock);
    if (m_closed) return;
    m_waiting.push_back(std::move(completion));
    const uint64_t one = 1;
    // Only full at 2^64 - 1 completions untaken; readable it stays either way.
    (void)RetryOnInterrupt([&] { return ::write(m_event.Get(), &one, sizeof one); });
}

std::vector<ReplyCompletion> ReplyQueue::TakeAll()
{
    std::lock_guard lock(m_lock);
    // One read resets the counter whatever its value: three pushes leave 3 and a single read
    // clears it. Holding the lock keeps a push from coming between this and the swap.
    uint64_t count = 0;
    (void)RetryOnInterrupt([&] { return ::read(m_event.Get(), &count, sizeof count); });
    return std::exchange(m_waiting, {});
}

void ReplyQueue::Close()
{
    std::lock_guard lock(m_lock);
    m_closed = true;
    m_waiting.clear();
}

SendScope::SendScope(std::shared_ptr<ReplyQueue> queue, uint64_t connection, uint32_t serial)
    : m_queue(std::move(queue)), m_connection(connection), m_serial(serial), m_outer(t_innermost)
{
    t_innermost = this;
}

SendScope::~SendScope()
{
    // Scopes must end in reverse order of their creation, on the same thread.
    t_innermost = m_outer;
}

std::shared_ptr<DeferredReply> DeferReply()
{
    SendScope* scope = t_innermost;
    // A message's reply can be taken once; a second call gets null rather than the outer scope's
    // reply.
    if (!scope || scope->m_deferred || !scope->m_queue) return nullptr;
    scope->m_deferred = true;
    return std::make_shared<QueuedReply>(scope->m_queue, scope->m_connection, scope->m_serial);
}

}  // namespace win32
