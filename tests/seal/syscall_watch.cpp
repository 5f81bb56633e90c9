/*
 * Arming a watch records which file a path names, stores an action or zeroes the sync count, and
 * installs one shared hook. The hook then compares the descriptor of each write, truncation or
 * sync it is shown with the recorded file. One mutex guards all of this state, but actions run
 * outside it. There is one slot for each kind of watch, so arming again replaces the earlier one,
 * and Disarm clears them all.
 */
#include "tests/seal/syscall_watch.h"

#include <sys/stat.h>

#include <mutex>
#include <utility>

#include "tests/support/interposer.h"

namespace syscall_watch {
namespace {

using interposer::Call;

// Device and inode identify the file itself, however it was opened or later renamed. An id that is
// not valid matches nothing, so a watch armed on a missing path never fires.
struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool valid = false;
};

FileId IdOfPath(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_dev, st.st_ino, true};
}

bool Is(int fd, const FileId& id)
{
    struct stat st;
    return id.valid && ::fstat(fd, &st) == 0 && st.st_dev == id.dev && st.st_ino == id.ino;
}

// Acts before a chosen write or truncation and counts syncs; every call goes on as it was.
class Watch : public interposer::Hook {
public:
    interposer::Verdict Before(const interposer::CallOn& call) override
    {
        std::function<void()> action;
        {
            // The lock covers only the matching and the taking of the action. The action's own
            // calls come back into this method, and locking the mutex again on the same thread
            // would deadlock.
            std::lock_guard g(lock);
            if (call.call == Call::kWrite && writeAction && call.size == writeSize && Is(call.fd, writeTarget))
                action = std::exchange(writeAction, {});
            else if (call.call == Call::kFtruncate && truncateAction && Is(call.fd, truncateTarget))
                action = std::exchange(truncateAction, {});
            else if (call.call == Call::kFsync && Is(call.fd, syncTarget))
                ++syncs;
        }
        if (action) action();  // the action's own calls are seen too
        return {};
    }

    std::mutex lock;
    FileId writeTarget;
    size_t writeSize = 0;
    std::function<void()> writeAction;
    FileId truncateTarget;
    std::function<void()> truncateAction;
    FileId syncTarget;
    int syncs = 0;
};

Watch& W()
{
    static Watch watch;
    return watch;
}

}  // namespace

void BeforeWrite(const std::string& path, size_t size, std::function<void()> action)
{
    const FileId id = IdOfPath(path);
    std::lock_guard g(W().lock);
    W().writeTarget = id;
    W().writeSize = size;
    W().writeAction = std::move(action);
    interposer::Install(&W());
}

void BeforeTruncate(const std::string& path, std::function<void()> action)
{
    const FileId id = IdOfPath(path);
    std::lock_guard g(W().lock);
    W().truncateTarget = id;
    W().truncateAction = std::move(action);
    interposer::Install(&W());
}

void CountSyncs(const std::string& path)
{
    const FileId id = IdOfPath(path);
    std::lock_guard g(W().lock);
    W().syncTarget = id;
    W().syncs = 0;
    interposer::Install(&W());
}

int Syncs()
{
    std::lock_guard g(W().lock);
    return W().syncs;
}

void Disarm()
{
    // The hook is removed before its state is reset; clearing the actions also releases whatever
    // they captured.
    interposer::Uninstall(&W());
    std::lock_guard g(W().lock);
    W().writeTarget = {};
    W().writeAction = {};
    W().truncateTarget = {};
    W().truncateAction = {};
    W().syncTarget = {};
    W().syncs = 0;
}

}  // namespace syscall_watch
