#include "platform/vfw/file_syncer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/win32/retry.h"

namespace vfw {
namespace {

constexpr double kPromiseSeconds = double(kDurableEvery.count());

// Syncers handed to Finish whose threads may still run; kept until joined.
struct FinishingFiles {
    std::mutex lock;
    std::condition_variable ended;
    std::vector<std::unique_ptr<FileSyncer>> syncers;
    size_t running = 0;
};

// Never destroyed: a file may still be finishing while the program ends.
FinishingFiles& Finishing()
{
    static FinishingFiles* finishing = new FinishingFiles;
    return *finishing;
}

bool SyncData(int fd)
{
    return win32::RetryOnInterrupt([&] { return ::fdatasync(fd); }) == 0;
}

bool SyncAll(int fd)
{
    return win32::RetryOnInterrupt([&] { return ::fsync(fd); }) == 0;
}

}  // namespace

FileSyncer::FileSyncer(int fd, int folderFd, std::string path)
    : m_fd(fd), m_folderFd(folderFd), m_path(std::move(path))
{
    m_thread = std::thread([this] { Run(); });
}

FileSyncer::~FileSyncer()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool FileSyncer::Due(Clock::time_point now) const
{
    if (m_written.writes == m_durable.writes) return false;
    return m_requested.writes > m_durable.writes || (m_firstUndurable && now >= *m_firstUndurable + kDurableEvery / 2);
}

bool FileSyncer::BehindPromise(Clock::time_point now) const
{
    if (m_written.writes == m_durable.writes) return false;
    return m_written.recorded - m_durable.recorded >= kPromiseSeconds ||
           (m_firstUndurable && now - *m_firstUndurable >= kDurableEvery);
}

void FileSyncer::Written(double recordedSeconds)
{
    std::unique_lock lock(m_lock);
    auto now = Clock::now();
    // The syncer's thread may be waiting with nothing to wait for: it learns when the clock
    // starts, so that a recording that goes quiet now is still made durable on time.
    if (!m_firstUndurable) {
        m_firstUndurable = now;
        m_changed.notify_all();
    }
    m_written = {m_written.writes + 1, recordedSeconds};
    if (recordedSeconds - m_requested.recorded >= kPromiseSeconds / 2) {
        m_requested = m_written;
        m_changed.notify_all();
    }
    while (!m_stop && BehindPromise(now)) {
        if (m_requested.writes <= m_durable.writes) m_requested = m_written;
        m_changed.notify_all();
        m_changed.wait(lock);
        now = Clock::now();
    }
}

std::optional<Failure> FileSyncer::TakeFailure()
{
    std::lock_guard lock(m_lock);
    return std::exchange(m_failure, std::nullopt);
}

// Everything written before the sync began is durable once it returns. A failed sync counts as
// done too: its failure is kept for the report, and waiting on would not bring the data back.
void FileSyncer::SyncNow(std::unique_lock<std::mutex>& lock)
{
    const Point covered = m_written;
    const Clock::time_point startedAt = Clock::now();
    m_inFlight = true;
    lock.unlock();
    const bool synced = SyncDescriptors();
    const int error = errno;
    lock.lock();
    m_inFlight = false;
    m_durable = covered;
    m_firstUndurable = m_written.writes > covered.writes ? std::optional(startedAt) : std::nullopt;
    if (!synced && !m_failure) m_failure = Failure{"fsync", m_path, error, {}};
    m_changed.notify_all();
}

// The data (and the size with it), and the folder's entry once.
bool FileSyncer::SyncDescriptors()
{
    if (!SyncData(m_fd)) return false;
    if (m_folderFd >= 0 && !m_folderDurable) {
        if (!SyncAll(m_folderFd)) return false;
        m_folderDurable = true;
    }
    return true;
}

void FileSyncer::Run()
{
    // The file's entry in its folder first, so that the first sync of its data is not slower.
    if (m_folderFd >= 0) {
        const bool synced = SyncAll(m_folderFd);
        const int error = errno;
        std::lock_guard lock(m_lock);
        m_folderDurable = synced;
        if (!synced) m_failure = Failure{"fsync folder", m_path, error, {}};
    }
    std::unique_lock lock(m_lock);
    while (!m_stop && !m_finishing) {
        const auto now = Clock::now();
        if (Due(now)) {
            SyncNow(lock);
        } else if (m_written.writes > m_durable.writes && m_firstUndurable) {
            m_changed.wait_until(lock, *m_firstUndurable + kDurableEvery / 2);
        } else {
            m_changed.wait(lock);
        }
    }
    if (!m_finishing) return;
    lock.unlock();
    SyncAndClose();
}

void FileSyncer::SyncAndClose()
{
    bool synced = SyncAll(m_fd);
    int error = errno;
    const char* operation = "fsync";
    if (synced && m_folderFd >= 0 && !(synced = SyncAll(m_folderFd))) {
        error = errno;
        operation = "fsync folder";
    }
    ::close(m_fd);
    if (m_folderFd >= 0) ::close(m_folderFd);
    std::optional<Failure> failure = TakeFailure();
    if (!synced) failure = Failure{operation, m_path, error, {}};
    if (m_done) m_done(std::move(failure));
    FinishingFiles& finishing = Finishing();
    std::lock_guard lock(finishing.lock);
    m_ended = true;
    --finishing.running;
    finishing.ended.notify_all();
}

void FileSyncer::Finish(std::unique_ptr<FileSyncer> syncer, DurableDone done)
{
    FileSyncer* raw = syncer.get();
    FinishingFiles& finishing = Finishing();
    {
        std::lock_guard lock(finishing.lock);
        // Those whose threads have ended are joined here, so the list does not grow.
        auto ended = std::partition(finishing.syncers.begin(), finishing.syncers.end(),
                                    [](const std::unique_ptr<FileSyncer>& s) { return !s->m_ended; });
        std::vector<std::unique_ptr<FileSyncer>> over(std::make_move_iterator(ended),
                                                      std::make_move_iterator(finishing.syncers.end()));
        finishing.syncers.erase(ended, finishing.syncers.end());
        for (auto& s : over) s->m_thread.join();
        finishing.syncers.push_back(std::move(syncer));
        ++finishing.running;
    }
    {
        std::lock_guard lock(raw->m_lock);
        raw->m_done = std::move(done);
        raw->m_finishing = true;
    }
    raw->m_changed.notify_all();
}

void WaitForFinishingFiles()
{
    FinishingFiles& finishing = Finishing();
    std::unique_lock lock(finishing.lock);
    finishing.ended.wait(lock, [&] { return finishing.running == 0; });
    std::vector<std::unique_ptr<FileSyncer>> joined = std::move(finishing.syncers);
    finishing.syncers.clear();
    lock.unlock();
    for (auto& s : joined) s->m_thread.join();
}

}  // namespace vfw
