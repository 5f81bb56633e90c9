/*
 * Keeps one status line on a terminal, redrawn by a thread of its own while workers add to an
 * atomic count. The mutex covers the stop flag, the shown flag and the drawing itself. Quiet
 * passes that lock to its caller, which holds the drawer off until it lets go. ProgressLine uses
 * only its arguments.
 */
#include "tools/sealcheck/progress.h"

#include <cmath>
#include <cstdio>

namespace sealcheck {
namespace {

// 1536 gives "1.5 KiB"; below 1024 there are no decimals, and TiB is the last unit however large
// the number.
std::string Size(double bytes)
{
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    size_t unit = 0;
    while (bytes >= 1024 && unit + 1 < std::size(kUnits)) bytes /= 1024, ++unit;
    char text[32];
    std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
    return text;
}

// Rounds first, so 59.6 gives "1:00"; 3725 gives "1:02:05".
std::string Duration(double seconds)
{
    const auto whole = static_cast<unsigned long long>(std::llround(seconds));
    char text[32];
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", whole / 60, whole % 60);
    return text;
}

}  // namespace

std::string ProgressLine(uint64_t done, uint64_t total, double seconds)
{
    std::string line = Size(double(done)) + " of " + Size(double(total));
    if (total) line += " (" + std::to_string(done * 100 / total) + "%)";
    const double rate = seconds > 0 ? double(done) / seconds : 0;
    line += ", " + Size(rate) + "/s";
    // total >= done keeps the unsigned subtraction from wrapping round.
    if (rate > 0 && total >= done) line += ", " + Duration(double(total - done) / rate) + " left";
    return line;
}

Progress::Progress(std::ostream& terminal, uint64_t total, Timing timing)
    : m_terminal(terminal), m_total(total), m_timing(timing)
{
    m_drawer = std::thread([this] {
        std::unique_lock lock(m_lock);
        m_wake.wait_for(lock, m_timing.after, [this] { return m_stop; });
        while (!m_stop) {
            Draw();
            m_wake.wait_for(lock, m_timing.every, [this] { return m_stop; });
        }
    });
}

Progress::~Progress()
{
    {
        // Stopping and clearing under one lock means the drawer cannot draw again afterwards. The
        // lock must be released before the join, as the drawer needs it to leave its wait.
        std::lock_guard lock(m_lock);
        m_stop = true;
        Clear();
    }
    m_wake.notify_all();
    m_drawer.join();
}

std::unique_lock<std::mutex> Progress::Quiet()
{
    std::unique_lock lock(m_lock);
    Clear();
    return lock;
}

void Progress::Draw()
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    // The closing escape sequence erases what a longer earlier line left behind.
    m_terminal << "\rsealcheck: " << ProgressLine(m_done.load(std::memory_order_relaxed), m_total, seconds) << "\033[K"
               << std::flush;
    m_shown = true;
}

void Progress::Clear()
{
    if (!m_shown) return;
    m_terminal << "\r\033[K" << std::flush;
    m_shown = false;
}

}  // namespace sealcheck
