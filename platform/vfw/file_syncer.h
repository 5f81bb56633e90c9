// Makes one recording durable beside its writer, on a thread of the file's own, so the writer's
// thread (a service's message thread) does not wait for the disk. Half way into the promise (a
// power cut costs at most the last kDurableEvery of a recording, counted in its own time and on
// the clock) a sync is started, right after a write, the file's first one sooner; the writer
// waits only when the sync in flight has not ended by the time the promise would break, which a
// disk that syncs within the other half never makes it do. A failed sync is kept until it is
// taken, so that it can be reported.
//
// What a sync makes durable must hold together: a sync writes the head and index pages as they
// are when it writes them, so a sample written during the sync may have its entries on the disk
// and not its data. A sync during which the file was written is therefore followed by another at
// once, and a writer that records faster than real time (a burst, a copy) does not write while a
// sync is out; a live camera, whose next frame is most of a period away when its sync starts,
// does not wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/vfw/vfw.h"

namespace vfw {

constexpr std::chrono::seconds kDurableEvery{2};

// Blocks until every file handed to FileSyncer::Finish has been closed and its `done` has
// returned.
void WaitForFinishingFiles();

class FileSyncer {
public:
    // Syncs `fd` (and once `folderFd`, the folder holding its entry; -1 for none). Both stay open
    // and the caller's until Finish.
    FileSyncer(int fd, int folderFd, std::string path);
    // Without Finish: the thread ends after the sync in flight; the descriptors stay the caller's.
    ~FileSyncer();
    FileSyncer(const FileSyncer&) = delete;
    FileSyncer& operator=(const FileSyncer&) = delete;

    // After each write that a caller will be told is done; `recordedSeconds` is where the
    // recording stands in its own time. Waits only to keep the promise (see above).
    void Written(double recordedSeconds);
    // Before each write: a writer ahead of real time waits here for the sync in flight.
    void BeforeWrite();
    // The first sync that failed since the last call, if one did.
    std::optional<Failure> TakeFailure();
    // Takes over the syncer and its descriptors: the file and its folder are synced on the
    // syncer's thread, both are closed, and then `done` (when given) is called there with the
    // outcome. Returns at once; WaitForFinishingFiles waits for it.
    static void Finish(std::unique_ptr<FileSyncer> syncer, DurableDone done);

private:
    friend void WaitForFinishingFiles();
    struct Point {
        uint64_t writes = 0;
        double recorded = 0;
    };
    using Clock = std::chrono::steady_clock;

    void Run();
    void SyncAndClose();
    Clock::duration ClockSyncAfter() const;
    bool Due(Clock::time_point now) const;
    bool DueByClock(Clock::time_point now) const;
    bool AheadOfRealTime(Clock::time_point now) const;
    bool BehindPromise(Clock::time_point now) const;
    void SyncNow(std::unique_lock<std::mutex>& lock);
    bool SyncDescriptors();

    const int m_fd;
    const int m_folderFd;
    const std::string m_path;

    std::mutex m_lock;
    std::condition_variable m_changed;
    Point m_written, m_requested, m_durable;
    std::optional<Clock::time_point> m_firstUndurable;  // of the first write the last sync missed
    std::optional<Clock::time_point> m_firstWrite;
    bool m_inFlight = false;
    bool m_folderDurable = false;
    bool m_dataSynced = false;  // once, so later syncs on the clock wait the full half of the promise
    bool m_stop = false;
    bool m_finishing = false;
    bool m_ended = false;  // the thread has nothing more to do (guarded by the finishing list's lock)
    DurableDone m_done;
    std::optional<Failure> m_failure;
    std::thread m_thread;
};

}  // namespace vfw
