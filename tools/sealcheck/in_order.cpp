/*
 * Spreads units of files over threads and delivers the outcomes by position. A worker takes the
 * next unit under the lock, works on its files unlocked and deposits each outcome in its slot; the
 * deposit that fills the slot due next also delivers the finished ones right behind it. Workers
 * without units turn to helping with blocks until the last of them closes the helpers.
 */
#include "tools/sealcheck/in_order.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace sealcheck {
namespace {

class InOrder {
public:
    InOrder(const std::vector<std::vector<size_t>>& units, size_t files, const std::function<Outcome(size_t)>& work,
            const std::function<bool(const Outcome&)>& deliver)
        : m_units(units), m_work(work), m_deliver(deliver), m_done(files)
    {
    }

    void Worker()
    {
        for (;;) {
            size_t unit;
            {
                std::lock_guard lock(m_lock);
                if (m_stopped || m_nextUnit == m_units.size()) return;
                unit = m_nextUnit++;
            }
            for (size_t file : m_units[unit]) {
                // Looked at before each file, so a refused delivery also ends a unit half done.
                if (Stopped()) return;
                Deposit(file, m_work(file));
            }
        }
    }

private:
    bool Stopped()
    {
        std::lock_guard lock(m_lock);
        return m_stopped;
    }

    void Deposit(size_t file, Outcome outcome)
    {
        std::lock_guard lock(m_lock);
        m_done[file] = std::move(outcome);
        // If 2 and 1 are finished first they wait, and the deposit of 0 delivers 0, 1 and 2.
        // Delivering under the lock keeps it in order and on one thread at a time.
        for (; !m_stopped && m_nextOut < m_done.size() && m_done[m_nextOut]; ++m_nextOut) {
            if (!m_deliver(*m_done[m_nextOut])) m_stopped = true;
            m_done[m_nextOut].reset();
        }
    }

    const std::vector<std::vector<size_t>>& m_units;
    const std::function<Outcome(size_t)>& m_work;
    const std::function<bool(const Outcome&)>& m_deliver;
    std::mutex m_lock;
    std::vector<std::optional<Outcome>> m_done;
    size_t m_nextUnit = 0;
    size_t m_nextOut = 0;
    bool m_stopped = false;
};

}  // namespace

void RunInOrder(const std::vector<std::vector<size_t>>& units, size_t files, unsigned jobs,
                const std::function<Outcome(size_t)>& work, const std::function<bool(const Outcome&)>& deliver,
                BlockHelpers* helpers, unsigned extraHelpers)
{
    InOrder run(units, files, work, deliver);
    // 8 jobs for 3 units make 3 workers; 0 jobs or no units still make 1.
    const unsigned workers = std::max(1u, std::min<unsigned>(jobs, unsigned(std::max<size_t>(units.size(), 1))));
    std::atomic<unsigned> outOfTurns{0};
    // A job thread out of turns helps the others' files, and the last one ends the helping.
    auto worker = [&] {
        run.Worker();
        if (!helpers) return;
        // fetch_add returns the count before it: of 3 workers the one that gets 2 is last. Closing
        // sooner would send helpers away while files are still being read.
        if (outOfTurns.fetch_add(1) + 1 == workers) helpers->Close();
        else helpers->HelpUntilClosed();
    };
    std::vector<std::thread> threads;
    // The calling thread is the first worker. If the second of three more threads cannot start,
    // this stays 2 and the other 2 of 4 are counted as out of turns.
    unsigned started = 1;
    try {
        for (; started < workers; ++started) threads.emplace_back(worker);
        for (unsigned i = 0; helpers && i < extraHelpers; ++i) threads.emplace_back([helpers] { helpers->HelpUntilClosed(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones there are take all the turns and blocks.
    }
    // Turns not taken by a thread that could not start are taken by the others; their count
    // must still end the helping.
    outOfTurns += workers - std::min(started, workers);
    // Comes after the count is corrected, so some worker still reaches the full number; without
    // that Close, the joins would wait forever.
    worker();
    for (std::thread& t : threads) t.join();
}

std::vector<std::vector<size_t>> TurnsOf(const std::vector<std::string>& paths)
{
    std::vector<std::vector<size_t>> turns;
    // Inode numbers are unique only within a device, so the key needs both.
    std::map<std::pair<dev_t, ino_t>, size_t> turnOf;
    for (size_t i = 0; i < paths.size(); ++i) {
        struct stat st;
        if (::stat(paths[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            // turns.size() is the index the new turn will get; for a known file emplace keeps the
            // earlier one. Paths a, b, a give {0, 2} and {1}.
            const auto [at, fresh] = turnOf.emplace(std::make_pair(st.st_dev, st.st_ino), turns.size());
            if (!fresh) {
                turns[at->second].push_back(i);
                continue;
            }
        }
        turns.push_back({i});
    }
    return turns;
}

}  // namespace sealcheck
