#include "tools/sealcheck/in_order.h"

#include <sys/stat.h>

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
                const std::function<Outcome(size_t)>& work, const std::function<bool(const Outcome&)>& deliver)
{
    InOrder run(units, files, work, deliver);
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < jobs && i < units.size(); ++i) helpers.emplace_back([&run] { run.Worker(); });
    } catch (const std::system_error&) {
        // Fewer threads than asked for: the ones there are take all the turns.
    }
    run.Worker();
    for (std::thread& t : helpers) t.join();
}

std::vector<std::vector<size_t>> TurnsOf(const std::vector<std::string>& paths)
{
    std::vector<std::vector<size_t>> turns;
    std::map<std::pair<dev_t, ino_t>, size_t> turnOf;
    for (size_t i = 0; i < paths.size(); ++i) {
        struct stat st;
        if (::stat(paths[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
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
