// A window host served by a plain poll loop on a thread of its own, as the window layer's event
// loop would serve it, and what its handler received.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/window_transport.h"
#include "tests/support/temp_dir.h"

namespace testing_support {

// Points XDG_RUNTIME_DIR at a folder of its own for as long as it lives, so tests never meet
// the windows of other tests or programs.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder();
    const TempDir& folder() const { return m_folder; }
    std::string RuntimePath() const { return m_folder.File("quorin"); }

private:
    TempDir m_folder;
    std::string m_previous;
    bool m_hadPrevious = false;
};

// "send 1202 3 1" or "post 16 0 0": how a handler's journal names a message.
std::string Describe(const win32::WindowMessage& msg, bool sent);

// Thread-safe list of what a handler saw, in order.
class Journal {
public:
    void Add(const std::string& entry);
    std::vector<std::string> Entries() const;
    // Waits (up to five seconds) until `entry` has been added.
    bool WaitFor(const std::string& entry) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_entries;
};

class ServedHost {
public:
    ServedHost(const std::string& caption, win32::WindowHost::Dispatch dispatch,
               win32::WindowHost::UserData userData = nullptr);
    ~ServedHost();

    win32::WindowHost& host() { return *m_host; }
    win32::WindowAddress Address() const { return {m_host->SocketPath(), m_caption}; }
    // For a handler: runs a nested loop that serves until `done` holds, as a modal box would.
    void ServeUntil(const std::function<bool()>& done);

private:
    void Loop();

    std::string m_caption;
    std::unique_ptr<win32::WindowHost> m_host;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

}  // namespace testing_support
