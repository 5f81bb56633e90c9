/*
 * Gives tests a window host served in the background, a journal that threads write to and wait on,
 * and a temporary XDG_RUNTIME_DIR. ServedHost creates the host and then a thread that polls it
 * beside a stop pipe; its destructor writes to the pipe, joins the thread and only then drops the
 * host.
 */
#include "tests/win32/served_host.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace testing_support {

PrivateRuntimeFolder::PrivateRuntimeFolder()
{
    if (const char* previous = std::getenv("XDG_RUNTIME_DIR")) {
        m_previous = previous;
        m_hadPrevious = true;
    }
    ::setenv("XDG_RUNTIME_DIR", m_folder.path().c_str(), 1);
}

PrivateRuntimeFolder::~PrivateRuntimeFolder()
{
    if (m_hadPrevious) ::setenv("XDG_RUNTIME_DIR", m_previous.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

// A sent message 16 with wParam 1 and lParam 0 becomes "send 16 1 0".
std::string Describe(const win32::WindowMessage& msg, bool sent)
{
    return std::string(sent ? "send " : "post ") + std::to_string(msg.message) + " " + std::to_string(msg.wParam) +
           " " + std::to_string(msg.lParam);
}

void Journal::Add(const std::string& entry)
{
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    m_changed.notify_all();
}

std::vector<std::string> Journal::Entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool Journal::WaitFor(const std::string& entry) const
{
    std::unique_lock lock(m_mutex);
    // The entries are checked before waiting, so one added earlier counts; after five seconds
    // without it the result is false.
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&] {
        for (const auto& e : m_entries)
            if (e == entry) return true;
        return false;
    });
}

ServedHost::ServedHost(const std::string& caption, win32::WindowHost::Dispatch dispatch,
                       win32::WindowHost::UserData userData)
    : m_caption(caption)
{
    std::string error;
    m_host = win32::WindowHost::Create(caption, std::move(dispatch), std::move(userData), &error);
    if (!m_host) throw std::runtime_error("window host: " + error);
    if (::pipe(m_stop) != 0) throw std::runtime_error("pipe failed");
    // Started last, because Loop uses the host and the pipe at once.
    m_thread = std::thread([this] { Loop(); });
}

ServedHost::~ServedHost()
{
    const char stop = 1;
    (void)!::write(m_stop[1], &stop, 1);
    m_thread.join();
    m_host.reset();
    ::close(m_stop[0]);
    ::close(m_stop[1]);
}

void ServedHost::Loop()
{
    for (;;) {
        pollfd fds[2] = {{m_host->PollDescriptor(), POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        // After a failed poll, such as one a signal interrupted, revents says nothing, so it polls
        // again.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        if (fds[0].revents) m_host->Serve();
    }
}

void ServedHost::ServeUntil(const std::function<bool()>& done)
{
    while (!done()) {
        pollfd fd{m_host->PollDescriptor(), POLLIN, 0};
        // The 5 ms limit lets done() be checked again even when no request arrives.
        if (::poll(&fd, 1, 5) > 0) m_host->Serve();
    }
}

}  // namespace testing_support
