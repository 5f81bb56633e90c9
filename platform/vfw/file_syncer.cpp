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

// Half way into the promise, leaving the sync the other half. The file's first sync of data on
// the clock comes sooner: it is the one that finds the file its room on the disk, which a busy
// disk can take long over, so it is done while there is little to write.
FileSyncer::Clock::duration FileSyncer::ClockSyncAfter() const
{
    return m_dataSynced ? Clock::duration(kDurableEvery) / 2 : Clock::duration(kDurableEvery) / 8;
}

bool FileSyncer::DueByClock(Clock::time_point now) const
{
    return m_firstUndurable && now >= *m_firstUndurable + ClockSyncAfter();
}

bool FileSyncer::Due(Clock::time_point now) const
{
    if (m_written.writes == m_durable.writes) return false;
    return m_requested.writes > m_durable.writes || DueByClock(now);
}

bool FileSyncer::BehindPromise(Clock::time_point now) const
{
    if (m_written.writes == m_durable.writes) return false;
    return m_written.recorded - m_durable.recorded >= kPromiseSeconds ||
           (m_firstUndurable && now - *m_firstUndurable >= kDurableEvery);
}

// Half a second more of recording than of the clock since the first write.
bool FileSyncer::AheadOfRealTime(Clock::time_point now) const
{
    if (!m_firstWrite) return false;
    return m_written.recorded - std::chrono::duration<double>(now - *m_firstWrite).count() >= kPromiseSeconds / 4;
}

void FileSyncer::BeforeWrite()
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_stop || !m_inFlight || !AheadOfRealTime(Clock::now()); });
}

void FileSyncer::Written(double recordedSeconds)
{
    std::unique_lock lock(m_lock);
    auto now = Clock::now();
    if (!m_firstWrite) m_firstWrite = now;
    // The first write the disk does not have yet sets the syncer's clock going.
    const bool wasDurable = !m_firstUndurable;
    if (wasDurable) m_firstUndurable = now;
    m_written = {m_written.writes + 1, recordedSeconds};
    // Started from here, a sync has until this writer's next write to itself.
    const bool due = recordedSeconds - m_requested.recorded >= kPromiseSeconds / 2 || DueByClock(now);
    if (due) m_requested = m_written;
    if (due || wasDurable) m_changed.notify_all();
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
    m_dataSynced = true;
    const bool writtenMeanwhile = m_written.writes > covered.writes;
    m_firstUndurable = writtenMeanwhile ? std::optional(startedAt) : std::nullopt;
    // The file changed under the sync: what it left on the disk may not hold together until
    // another has covered the change.
    if (writtenMeanwhile) m_requested = m_written;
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
            m_changed.wait_until(lock, *m_firstUndurable + ClockSyncAfter());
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
