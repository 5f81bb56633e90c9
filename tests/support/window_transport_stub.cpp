// An in-process stand-in for the window transport, for the window layer's tests until the
// transport itself is linked: hosts are found by caption within this process, and clients on
// other threads send and post to them through a request queue whose pipe wakes the window's
// event loop, as the real transport's socket does.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <future>
#include <map>
#include <mutex>

#include "platform/win32/window_transport.h"

namespace win32 {
namespace {

// One item of a host's queue. A posted message carries a promise too, although its sender doesn't
// wait for the value.
struct Request {
    enum class Kind { Send, Post, UserData } kind;
    WindowMessage message;
    std::shared_ptr<std::promise<LRESULT>> reply;
};

class StubHost;

// Guards g_hosts. Where both locks are held, this one is taken before the host's m_mutex, an order
// that must be kept to avoid a deadlock.
std::mutex g_registryMutex;
// Several hosts may share a caption. A lookup by caption then yields one of them.
std::multimap<std::string, StubHost*> g_hosts;

// A window's receiving end: clients call Enqueue from their threads, and the window's thread calls
// Serve when PollDescriptor becomes readable.
class StubHost : public WindowHost {
public:
    StubHost(std::string caption, Dispatch dispatch, UserData userData)
        : m_caption(std::move(caption)), m_dispatch(std::move(dispatch)), m_userData(std::move(userData))
    {
        // Non-blocking on both ends: the drain in Serve stops when the pipe is empty, and a client
        // never hangs on a full one.
        if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) m_pipe[0] = m_pipe[1] = -1;
        std::lock_guard lock(g_registryMutex);
        g_hosts.emplace(m_caption, this);
    }

    ~StubHost() override
    {
        {
            // Leaving the registry comes first. Submit holds the same lock while it queues, so
            // afterwards no new request can arrive and the ones left can be answered.
            std::lock_guard lock(g_registryMutex);
            Unregister();
        }
        std::lock_guard lock(m_mutex);
        // Without a value, destroying the promise would make the waiting client's get() throw.
        for (Request& r : m_requests) r.reply->set_value(0);  // nobody will answer
        for (int fd : m_pipe)
            if (fd >= 0) close(fd);
    }

    void SetCaption(const std::string& caption) override
    {
        std::lock_guard lock(g_registryMutex);
        // The caption is the key in the registry, so the host is taken out and entered again under
        // the new one.
        Unregister();
        m_caption = caption;
        g_hosts.emplace(m_caption, this);
    }

    int PollDescriptor() const override { return m_pipe[0]; }

    void Serve() override
    {
        char drain[64];
        // The pipe is emptied before the queue is read. A request that arrives later leaves a
        // fresh byte, so its wake-up can't be lost.
        while (read(m_pipe[0], drain, sizeof drain) > 0) {
        }
        // One request at a time: a handler may run a nested loop that serves the next ones.
        for (;;) {
            Request r;
            {
                // The lock covers only the removal from the queue. The handler runs without it, so
                // clients can queue more and a nested Serve can take the lock.
                std::lock_guard lock(m_mutex);
                if (m_requests.empty()) return;
                r = std::move(m_requests.front());
                m_requests.pop_front();
            }
            LRESULT result = 0;
            if (r.kind == Request::Kind::UserData)
                result = LRESULT(m_userData());
            else
                result = m_dispatch(r.message, r.kind == Request::Kind::Send);
            r.reply->set_value(result);
        }
    }

    void Enqueue(Request r)
    {
        std::lock_guard lock(m_mutex);
        // Queued before the byte is written, so a woken window finds the request. If the pipe is
        // full the write fails, but the unread bytes already in it keep the descriptor readable.
        m_requests.push_back(std::move(r));
        const char wake = 1;
        const ssize_t n = write(m_pipe[1], &wake, 1);
        (void)n;
    }

private:
    // The caller must hold g_registryMutex. The search goes by pointer, since another host may
    // have the same caption.
    void Unregister()
    {
        for (auto it = g_hosts.begin(); it != g_hosts.end(); ++it)
            if (it->second == this) {
                g_hosts.erase(it);
                return;
            }
    }

    std::string m_caption;
    Dispatch m_dispatch;
    UserData m_userData;
    int m_pipe[2] = {-1, -1};
    std::mutex m_mutex;
    std::deque<Request> m_requests;
};

// Queues a request with the host of that caption; the future is invalid when there is none.
std::future<LRESULT> Submit(const WindowAddress& window, Request::Kind kind, const WindowMessage& msg)
{
    // Held until the request is queued, so the host can't be destroyed between being found and
    // being used.
    std::lock_guard lock(g_registryMutex);
    auto it = g_hosts.find(window.caption);
    if (it == g_hosts.end()) return {};
    Request r{kind, msg, std::make_shared<std::promise<LRESULT>>()};
    std::future<LRESULT> answer = r.reply->get_future();
    it->second->Enqueue(std::move(r));
    return answer;
}

// Returns false when there was no host or the time ran out. A negative timeout waits without
// limit. After a timeout the request stays queued and may still be handled.
bool Await(std::future<LRESULT>& answer, LRESULT* out, int timeoutMs)
{
    if (!answer.valid()) return false;
    if (timeoutMs >= 0 && answer.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
        return false;
    const LRESULT value = answer.get();
    if (out) *out = value;
    return true;
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Create(const std::string& caption, Dispatch dispatch, UserData userData,
                                               std::string* error)
{
    auto host = std::make_unique<StubHost>(caption, std::move(dispatch), std::move(userData));
    // The host made here is dropped again, and its destructor takes it out of the registry.
    if (host->PollDescriptor() < 0) {
        if (error) *error = "no pipe for the window";
        return nullptr;
    }
    return host;
}

// The address holds only the caption, not the host. Each later call looks it up again and fails if
// the window has gone by then.
std::optional<WindowAddress> FindWindowByCaption(const std::string& caption)
{
    std::lock_guard lock(g_registryMutex);
    if (g_hosts.find(caption) == g_hosts.end()) return std::nullopt;
    return WindowAddress{"in-process", caption};
}

// Must not be called without a timeout from the thread that serves the window: it would wait for
// an answer only that thread can give.
bool SendWindowMessage(const WindowAddress& window, const WindowMessage& msg, LRESULT* result, int timeoutMs)
{
    std::future<LRESULT> answer = Submit(window, Request::Kind::Send, msg);
    return Await(answer, result, timeoutMs);
}

bool PostWindowMessage(const WindowAddress& window, const WindowMessage& msg)
{
    // True means queued, not handled.
    return Submit(window, Request::Kind::Post, msg).valid();
}

bool GetWindowUserData(const WindowAddress& window, uint32_t* value)
{
    std::future<LRESULT> answer = Submit(window, Request::Kind::UserData, {});
    LRESULT result = 0;
    // Gives up after 5 seconds if the window's thread isn't serving requests. *value is then left
    // unchanged.
    if (!Await(answer, &result, 5000)) return false;
    if (value) *value = uint32_t(result);
    return true;
}

std::string RuntimeDirectory(std::string*)
{
    return "/tmp";
}

}  // namespace win32
