// Threads that help read the blocks of files being read side by side: idle ones take the oldest
// file that still has blocks left.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace sealcheck {

class BlockHelpers {
public:
    // `help` takes blocks of one file until none are left; run after that, it returns at once.
    void Offer(const std::function<void()>& help);
    // Runs what is offered, oldest first, waiting while nothing is, until Close.
    void HelpUntilClosed();
    void Close();

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<const std::function<void()>>> m_offers;
    bool m_closed = false;
};

}  // namespace sealcheck
