// A window whose process runs out of descriptors still takes new clients: the connection idle
// longest makes room.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/win32/window_messages.h"
#include "platform/win32/window_transport.h"
#include "tests/win32/served_host.h"

namespace {

constexpr rlim_t kChildDescriptors = 64;
constexpr int kLeftFree = 6;  // descriptors the child leaves unused once its window listens

// In a child: a window "Crowded" in a process that may hold 64 descriptors and holds all but a
// few of them, served until the child is killed.
[[noreturn]] void ServeCrowdedWindow()
{
    const rlimit limit{kChildDescriptors, kChildDescriptors};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(2);
    auto host = win32::WindowHost::Create("Crowded", [](const win32::WindowMessage&, bool) -> LRESULT { return 42; },
                                          nullptr);
    if (!host) ::_exit(3);
    int highest = -1;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) highest = fd;
    for (int i = 0; i < kLeftFree; ++i) ::close(highest - i);
    for (;;) {
        pollfd entry{host->PollDescriptor(), POLLIN, 0};
        if (::poll(&entry, 1, -1) > 0) host->Serve();
    }
}

}  // namespace

TEST(IdleConnections, AProcessOutOfDescriptorsClosesTheIdlestConnectionForANewClient)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' runtime opens a pipe to probe memory when it checks a type; in a process
    // without a free descriptor that probe fails and is reported as a bad object.
    GTEST_SKIP() << "needs a process whose every descriptor is taken, which the sanitizers' runtime cannot run in";
#endif
    testing_support::PrivateRuntimeFolder runtime;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ServeCrowdedWindow();

    std::optional<win32::WindowAddress> window;
    for (int i = 0; i < 500 && !window; ++i) {
        window = win32::FindWindowByCaption("Crowded");
        if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(window);
    std::vector<std::unique_ptr<win32::WindowConnection>> idle;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(win32::WindowConnection::Open(*window, 5000));
        ASSERT_TRUE(idle.back());
    }
    LRESULT result = 0;
    std::string error;
    EXPECT_TRUE(win32::SendWindowMessage(*window, {WM_USER, 0, 0}, &result, 5000, &error)) << error;
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(idle.back()->Send({WM_USER, 0, 0}, &result, 5000, &error)) << error;

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << WEXITSTATUS(status);
}
