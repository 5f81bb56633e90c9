/*
 * Counts selected system calls on files opened below one folder and makes a chosen one fail. The
 * interposer reports each open to a single hook object, which remembers the matching descriptors,
 * and asks it for a verdict before a call goes ahead. Arm resets the counters and installs the
 * hook; Disarm stops the counting but leaves the results to be read. A mutex guards the shared
 * state, as calls may come from several threads.
 */
#include "tests/fault/fault_fs.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <mutex>
#include <set>

#include "tests/support/interposer.h"

namespace fault_fs {
namespace {

using interposer::Call;
using interposer::CallOn;
using interposer::Outcome;
using interposer::Verdict;

// Covers both the process-owned locks and the open-file-description ones, and the lookups (GETLK)
// as well as the requests that take a lock.
bool IsLockCommand(int command)
{
    switch (command) {
    case F_SETLK:
    case F_SETLKW:
    case F_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
    case F_OFD_GETLK:
        return true;
    default:
        return false;
    }
}

class FailingFiles : public interposer::Hook {
public:
    void Arm(const std::string& folder, long failAt, Kind kind, int err, Counted counted)
    {
        std::lock_guard g(m_lock);
        char resolved[PATH_MAX];
        // Opened compares paths as text, so symbolic links in the folder's name are resolved
        // first; if that fails, the name is used as given.
        m_folder = realpath(folder.c_str(), resolved) ? resolved : folder;
        m_armed = true;
        m_failAt = failAt;
        m_calls = 0;
        m_kind = kind;
        m_err = err;
        m_counted = counted;
        m_fired = false;
        m_firedCall.clear();
        m_tracked.clear();
    }

    void Disarm()
    {
        std::lock_guard g(m_lock);
        m_armed = false;
    }

    void Opened(int fd, const std::string& path) override
    {
        std::lock_guard g(m_lock);
        // The added slash keeps out siblings with the same beginning: /tmp/a matches /tmp/a/x but
        // not /tmp/ab/x. Files opened before Arm are not tracked.
        if (m_armed && !m_folder.empty() && path.rfind(m_folder + "/", 0) == 0) m_tracked.insert(fd);
    }

    // Counts a call on a descriptor below the folder and fails the chosen one.
    Verdict Before(const CallOn& call) override
    {
        std::lock_guard g(m_lock);
        if (!m_armed || !Counts(call) || !m_tracked.count(call.fd)) return {};
        // Fails one call per arming: with m_failAt = 3 the third call fires and the fourth makes
        // the count 4, which no longer matches. The count starts at 1, so 0 does not match.
        if (++m_calls != m_failAt) return {};
        m_fired = true;
        m_firedCall = interposer::NameOf(call.call);
        // EIO goes along for the calls that cannot be shortened and fail instead.
        if (m_kind == Kind::kShort) return {Outcome::kShort, EIO};
        return {Outcome::kFail, m_err};
    }

    long Calls()
    {
        std::lock_guard g(m_lock);
        return m_calls;
    }

    bool Fired()
    {
        std::lock_guard g(m_lock);
        return m_fired;
    }

    std::string FiredCall()
    {
        std::lock_guard g(m_lock);
        return m_firedCall;
    }

    int OpenDescriptors()
    {
        std::lock_guard g(m_lock);
        int open = 0;
        // Closed descriptors stay in the set, so the system is asked about each one. The real
        // fcntl is used because m_lock is held here, and a hooked call would come back to Before
        // and lock it again.
        for (int fd : m_tracked)
            if (interposer::RealFcntl(fd, F_GETFD, nullptr) != -1) ++open;
        return open;
    }

private:
    bool Counts(const CallOn& call) const
    {
        if (m_counted == Counted::kShareLocks) return call.call == Call::kFcntl && IsLockCommand(call.command);
        return call.call != Call::kFcntl;
    }

    std::mutex m_lock;
    std::string m_folder;
    bool m_armed = false;
    long m_failAt = 0;
    long m_calls = 0;
    Kind m_kind = Kind::kError;
    int m_err = EIO;
    Counted m_counted = Counted::kFileCalls;
    bool m_fired = false;
    std::string m_firedCall;
    std::set<int> m_tracked;
};

FailingFiles& Files()
{
    static FailingFiles files;
    return files;
}

}  // namespace

void Arm(const std::string& folder, long failAt, Kind kind, int err, Counted counted)
{
    Files().Arm(folder, failAt, kind, err, counted);
    // The state is complete before the hook is installed. Later calls install the same object
    // again.
    interposer::Install(&Files());
}

void Disarm()
{
    Files().Disarm();
}

long Calls()
{
    return Files().Calls();
}

bool Fired()
{
    return Files().Fired();
}

std::string FiredCall()
{
    return Files().FiredCall();
}

int OpenDescriptors()
{
    return Files().OpenDescriptors();
}

}  // namespace fault_fs
