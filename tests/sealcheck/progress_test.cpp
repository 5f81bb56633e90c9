// The progress line: what it says, and that it is drawn over itself and taken away.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tools/sealcheck/progress.h"

using namespace std::chrono_literals;

// Checks the progress display in two halves: the text, as a plain function of bytes done, total
// and seconds, and the drawing, by letting a Progress object write to a string stream while the
// test sleeps. The drawing tests set the count through Done() and read the stream only after the
// object's scope has closed, so what it writes at its end is included.
TEST(ProgressLineTest, SaysBytesRateAndTimeLeft)
{
    struct Case {
        uint64_t done, total;
        double seconds;
        std::string line;
    } cases[] = {
        {uint64_t(2) << 30, uint64_t(8) << 30, 1.0, "2.0 GiB of 8.0 GiB (25%), 2.0 GiB/s, 0:03 left"},
        {512 << 20, uint64_t(100) << 30, 2.0, "512.0 MiB of 100.0 GiB (0%), 256.0 MiB/s, 6:38 left"},
        {uint64_t(1) << 30, uint64_t(1) << 40, 1.0, "1.0 GiB of 1.0 TiB (0%), 1.0 GiB/s, 17:03 left"},
        {uint64_t(1) << 30, uint64_t(4000) << 30, 1.0, "1.0 GiB of 3.9 TiB (0%), 1.0 GiB/s, 1:06:39 left"},
        {0, 100, 1.5, "0 B of 100 B (0%), 0 B/s"},
        {100, 0, 1.0, "100 B of 0 B, 100 B/s"},
    };
    // 512 MiB in 2 s is 256 MiB/s, so the remaining 99.5 GiB take 398 s, shown as 6:38. With
    // nothing done there is no rate to divide by, so the time is left out; a total of 0 drops the
    // percentage too.
    for (const Case& c : cases) EXPECT_EQ(sealcheck::ProgressLine(c.done, c.total, c.seconds), c.line);
}

TEST(ProgressTest, DrawsOverItselfAndGoesAwayForOtherOutput)
{
    std::ostringstream terminal;
    {
        sealcheck::Progress progress(terminal, 1000, {0ms, 5ms});
        progress.Done() = 250;
        std::this_thread::sleep_for(100ms);
        {
            // The guard must outlive the write: the line is erased before GOOD appears and drawn
            // again afterwards.
            auto quiet = progress.Quiet();
            terminal << "GOOD\tfile\n";
        }
        std::this_thread::sleep_for(100ms);
    }
    const std::string text = terminal.str();
    EXPECT_EQ(text.rfind("\rsealcheck: 250 B of 1000 B (25%), ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\033[KGOOD\tfile\n\rsealcheck: "), std::string::npos) << "the line is taken away first";
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K") << "the line is gone at the end";
}

TEST(ProgressTest, AShortJobShowsNothing)
{
    std::ostringstream terminal;
    {
        // The 1000 ms delay outlasts the 50 ms of work, so not even an erase sequence is written.
        sealcheck::Progress progress(terminal, 1000, {1000ms, 5ms});
        progress.Done() = 1000;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(terminal.str(), "");
}
