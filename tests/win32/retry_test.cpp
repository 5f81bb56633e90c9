/*
 * Checks that a call interrupted by a signal is made again, while any other failure comes back
 * after one call. The first test blocks in a pipe read on its own thread; a helper thread signals
 * it until a second call has begun, then writes the byte.
 */
#include "platform/win32/retry.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// An empty handler is needed because a signal set to SIG_IGN would not interrupt the read.
void Ignore(int) {}

// A handler installed without SA_RESTART, so that a blocked read returns EINTR.
class InterruptingSignal {
public:
    InterruptingSignal()
    {
        struct sigaction action {};
        action.sa_handler = Ignore;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &m_old);
    }
    ~InterruptingSignal() { sigaction(SIGUSR1, &m_old, nullptr); }

private:
    struct sigaction m_old {};
};

}  // namespace

TEST(RetryOnInterruptTest, ABlockedReadInterruptedBySignalsStillGetsItsData)
{
    InterruptingSignal signal;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::atomic<int> calls{0};
    // Ends the helper's loop if the read gives up after one call; calls would then never reach 2.
    std::atomic<bool> returned{false};
    const pthread_t reader = pthread_self();
    std::thread writer([&] {
        // Signals until the read was interrupted at least once, then gives it its byte.
        while (calls.load() < 2 && !returned.load()) {
            pthread_kill(reader, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const char byte = 'x';
        EXPECT_EQ(::write(fds[1], &byte, 1), 1);
    });
    char got = 0;
    const ssize_t n = win32::RetryOnInterrupt([&] {
        ++calls;
        return ::read(fds[0], &got, 1);
    });
    returned = true;
    // Joined before the old SIGUSR1 action returns, since a late signal could then end the
    // process.
    writer.join();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(got, 'x');
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(RetryOnInterruptTest, OtherFailuresAreReturnedAtOnceWithTheirErrno)
{
    int calls = 0;
    char byte;
    const ssize_t n = win32::RetryOnInterrupt([&] {
        ++calls;
        return ::read(-1, &byte, 1);
    });
    EXPECT_EQ(n, -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(calls, 1);
}
