// The real Camrelay facing a careless or hostile controller: requests that claim gigabytes, and
// connections that are opened and never used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "export/cam_protocol.h"
#include "export/exchange_files.h"
#include "tests/export/cam_requests.h"
#include "tests/export/camrelay_process.h"
#include "tests/seal_ui/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/win32/served_host.h"
#include "platform/win32/window_socket.h"

using namespace cam_requests;
using export_testing::CamrelayProcess;
using testing_support::TempDir;

namespace {

constexpr uint64_t k2GiB = uint64_t(1) << 31;

// The soft limit of open descriptors of a process, from /proc.
long SoftDescriptorLimit(pid_t pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.rfind("Max open files", 0) == 0) return std::stol(line.substr(std::string("Max open files").size()));
    return -1;
}

// The peak resident memory of a process, from /proc (kB).
long PeakResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class CamrelayHostileTest : public testing::Test {
protected:
    std::string Exchange(int nCamera) const { return work.File(std::to_string(nCamera) + ".tmp"); }
    std::string ErrorLog() const { return logs.File("stderr.txt"); }
    std::unique_ptr<CamrelayProcess> Start(std::optional<std::pair<rlim_t, rlim_t>> descriptors = std::nullopt)
    {
        auto program = std::make_unique<CamrelayProcess>(work.path().string(), ErrorLog(),
                                                         std::map<std::string, std::string>{}, descriptors);
        EXPECT_TRUE(program->Connect());
        return program;
    }
    // The request's bytes, then holes up to `total` bytes: the file claims what it holds.
    void WriteSparse(int nCamera, const Bytes& head, uint64_t total) const
    {
        testing_support::WriteAll(Exchange(nCamera), head);
        std::filesystem::resize_file(Exchange(nCamera), total);
    }

    testing_support::PrivateRuntimeFolder runtime;
    TempDir work;
    TempDir logs;
};

}  // namespace

// A frame claiming biSizeImage 0x7fffffff over a sparse file of that size, and a 2 GiB caption:
// both are malformed (result 0), nothing of their size is allocated, and the camera goes on.
TEST_F(CamrelayHostileTest, RequestsClaimingGigabytesAreRefusedWithoutAllocating)
{
    auto camrelay = Start();
    ASSERT_TRUE(camrelay);
    testing_support::WriteAll(Exchange(0), OpenRequest(work.File("cam0.avi")));
    ASSERT_TRUE(camrelay->Send(WM_CAM_OPEN, 0));
    const long peakBefore = PeakResidentKiB(camrelay->Pid());
    ASSERT_GT(peakBefore, 0);

    BITMAPINFOHEADER huge = camrelay::DefaultFrameFormat();
    huge.biSizeImage = 0x7FFFFFFF;
    WriteSparse(0, HeaderBytes(huge), camrelay::kFrameHeaderBytes + 0x7FFFFFFFull);
    ASSERT_TRUE(camrelay->Send(WM_CAM_WRITE, 0, CAM_WRITE_FRAME));
    EXPECT_EQ(ResultIn(Exchange(0)), 0);

    WriteSparse(0, Le32(0x7FFFFFFF), camrelay::kTextHeaderBytes + k2GiB);
    ASSERT_TRUE(camrelay->Send(WM_CAM_WRITE, 0, CAM_WRITE_TEXT));
    EXPECT_EQ(ResultIn(Exchange(0)), 0);

    // Far less than either claim: the bound is 16 MiB, and not even that was taken.
    EXPECT_LT(PeakResidentKiB(camrelay->Pid()) - peakBefore, 64 * 1024);

    testing_support::WriteAll(Exchange(0), FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(0, 320, 240)));
    ASSERT_TRUE(camrelay->Send(WM_CAM_WRITE, 0, CAM_WRITE_FRAME));
    EXPECT_GT(ResultIn(Exchange(0)).value_or(0), 0);
}

struct IdleCase {
    const char* name;
    std::optional<std::pair<rlim_t, rlim_t>> descriptors;  // Camrelay's limits at its start
    bool oldestKept;  // whether there was room for every idle connection
};

void PrintTo(const IdleCase& c, std::ostream* out)
{
    *out << c.name;
}

class IdleConnectionsTest : public CamrelayHostileTest, public testing::WithParamInterface<IdleCase> {};

// A thousand connections opened and never used (a leaking controller) do not lock a new client
// out: Camrelay takes as many as its descriptors allow, having raised its soft limit, and when
// near the limit closes the one idle longest.
TEST_P(IdleConnectionsTest, AThousandIdleConnectionsDoNotStopANewSend)
{
    constexpr int kIdle = 1000;
    if (win32::RaiseDescriptorLimit() < rlim_t(kIdle + 100)) GTEST_SKIP() << "this process may not hold enough descriptors";
    const IdleCase& c = GetParam();
    auto camrelay = Start(c.descriptors);
    ASSERT_TRUE(camrelay);
    if (c.descriptors) {
        EXPECT_EQ(SoftDescriptorLimit(camrelay->Pid()), long(c.descriptors->second)) << "raised to the hard limit";
    }

    std::vector<std::unique_ptr<win32::WindowConnection>> idle;
    for (int i = 0; i < kIdle; ++i) {
        std::string error;
        idle.push_back(win32::WindowConnection::Open(camrelay->Address(), 5000, &error));
        ASSERT_TRUE(idle.back()) << i << ": " << error;
    }
    mesker_testing::ProgramRun winmsg(WINMSG_BINARY, {"--timeout", "10000", "send", "Camrelay", "WM_NULL"});
    ASSERT_TRUE(winmsg.WaitForEnd(std::chrono::seconds(20)));
    EXPECT_EQ(winmsg.ExitCode(), 0) << winmsg.Err();
    EXPECT_EQ(winmsg.Out(), "0\n");

    LRESULT result = 0;
    EXPECT_TRUE(idle.back()->Send({WM_NULL, 0, 0}, &result, 5000)) << "the newest idle connection is kept";
    std::string error;
    EXPECT_EQ(idle.front()->Send({WM_NULL, 0, 0}, &result, 5000, &error), c.oldestKept) << error;
}

INSTANTIATE_TEST_SUITE_P(Limits, IdleConnectionsTest,
                         testing::Values(IdleCase{"RoomForAll", std::nullopt, true},
                                         IdleCase{"SoftLimit256HardLimit512", std::pair<rlim_t, rlim_t>{256, 512}, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Without XDG_RUNTIME_DIR, Camrelay's window lives in the user's own folder (here a home of the
// test's), where no other user can take the name first, and winmsg finds it there.
TEST(CamrelayRuntimeFolder, WithoutXdgRuntimeDirTheWindowIsInAFolderOfTheUsersOwn)
{
    const std::string runUser = "/run/user/" + std::to_string(::geteuid());
    if (::access(runUser.c_str(), F_OK) == 0) GTEST_SKIP() << runUser << " exists and is used instead of the home";
    TempDir home, work, logs;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedXdg = saved ? saved : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("HOME", home.path().c_str(), 1);
    {
        CamrelayProcess camrelay(work.path().string(), logs.File("stderr.txt"));
        ASSERT_TRUE(camrelay.Connect());
        EXPECT_EQ(std::filesystem::path(camrelay.Address().socketPath).parent_path(), home.path() / ".cache/quorin");
        mesker_testing::ProgramRun winmsg(WINMSG_BINARY, {"--timeout", "10000", "send", "Camrelay", "WM_NULL"});
        ASSERT_TRUE(winmsg.WaitForEnd(std::chrono::seconds(20)));
        EXPECT_EQ(winmsg.ExitCode(), 0) << winmsg.Err();
    }
    if (saved) ::setenv("XDG_RUNTIME_DIR", savedXdg.c_str(), 1);
    ::setenv("HOME", savedHome.c_str(), 1);
}
