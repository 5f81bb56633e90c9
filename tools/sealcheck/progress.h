// The progress line of a long job on a terminal: bytes done, rate and time left on standard
// error, drawn over itself as pv and rsync --info=progress2 draw theirs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace sealcheck {

// "2.3 GiB of 8.0 GiB (29%), 2.3 GiB/s, 0:03 left".
std::string ProgressLine(uint64_t done, uint64_t total, double seconds);

class Progress {
public:
    struct Timing {
        std::chrono::milliseconds after{1000};  // a job done sooner shows nothing
        std::chrono::milliseconds every{250};
    };

    Progress(std::ostream& terminal, uint64_t total, Timing timing);
    ~Progress();  // stops drawing and takes the line away
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Where the workers count the bytes they are through.
    std::atomic<uint64_t>& Done() { return m_done; }
    // Takes the line away, and keeps it away for as long as the lock is held: anything else
    // written to the terminal goes through this.
    std::unique_lock<std::mutex> Quiet();

private:
    void Draw();
    void Clear();

    std::ostream& m_terminal;
    const uint64_t m_total;
    const Timing m_timing;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::atomic<uint64_t> m_done{0};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_shown = false;
    std::thread m_drawer;
};

}  // namespace sealcheck
