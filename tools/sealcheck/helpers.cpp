/*
 * Keeps a locked queue of offers whose front one stays in place while it runs, so several helpers
 * can work on the same file.
 */
#include "tools/sealcheck/helpers.h"

namespace sealcheck {

void BlockHelpers::Offer(const std::function<void()>& help)
{
    {
        std::lock_guard lock(m_lock);
        m_offers.push_back(std::make_shared<const std::function<void()>>(help));
    }
    m_wake.notify_all();
}

void BlockHelpers::HelpUntilClosed()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_closed || !m_offers.empty(); });
        if (m_closed) return;
        const auto help = m_offers.front();
        // Run unlocked, so others can join or offer; the shared pointer keeps the function alive
        // if another helper pops it or Close clears the queue meanwhile.
        lock.unlock();
        (*help)();
        lock.lock();
        // It returned: no block of that file is left to take.
        if (!m_offers.empty() && m_offers.front() == help) m_offers.pop_front();
    }
}

void BlockHelpers::Close()
{
    {
        std::lock_guard lock(m_lock);
        m_closed = true;
        m_offers.clear();
    }
    m_wake.notify_all();
}

}  // namespace sealcheck
