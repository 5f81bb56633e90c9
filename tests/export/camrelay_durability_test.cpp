// The real program's syncs, slowed or failed by strace: a close waits for its file to be durable
// without holding the other cameras, and a sync that fails is reported for its camera, on the
// camera's next request or before the close request's reply.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "export/cam_protocol.h"
#include "tests/export/cam_requests.h"
#include "tests/export/camrelay_process.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/win32/served_host.h"

using namespace cam_requests;

namespace {

using Clock = std::chrono::steady_clock;
const std::string kIoErrorBox = "[Camrelay] A hardware I/O error was reported while accessing cam0.avi.";

// strace running the program with `injection` on the calls named, following its threads.
std::vector<std::string> Strace(const std::string& calls, const std::string& injection)
{
    return {"strace", "-D", "-f", "--seccomp-bpf", "-qq", "-o", "/dev/null", "-e", "trace=" + calls,
            "-e", "inject=" + calls + ":" + injection};
}

size_t Count(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
    return count;
}

class CamrelayDurabilityTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (avi_check::Run({"strace", "-qq", "-o", "/dev/null", "true"}).exitCode != 0)
            GTEST_SKIP() << "strace cannot trace here";
    }
    // The leak checker cannot run under a tracer.
    void Start(const std::vector<std::string>& tracer)
    {
        program = std::make_unique<export_testing::CamrelayProcess>(
            work.path().string(), logs.File("stderr.txt"), std::map<std::string, std::string>{{"ASAN_OPTIONS", "detect_leaks=0"}},
            std::nullopt, tracer);
        ASSERT_TRUE(program->Connect());
    }
    std::string Exchange(int cam) const { return work.File(std::to_string(cam) + ".tmp"); }
    void Open(int cam)
    {
        testing_support::WriteAll(Exchange(cam), OpenRequest("cam" + std::to_string(cam) + ".avi"));
        ASSERT_TRUE(program->Send(WM_CAM_OPEN, WPARAM(cam)));
    }
    // The result of a frame request through `connection`, nullopt when the send failed.
    std::optional<int32_t> Frame(int cam, int n, win32::WindowConnection* connection = nullptr)
    {
        testing_support::WriteAll(Exchange(cam), FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(n, 320, 240)));
        LRESULT ignored = 0;
        const bool sent = connection ? connection->Send({WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_FRAME}, &ignored, 30000)
                                     : program->Send(WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_FRAME);
        return sent ? ResultIn(Exchange(cam)) : std::nullopt;
    }
    std::string Boxes() const
    {
        std::ifstream in(logs.File("stderr.txt"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void End()
    {
        ASSERT_TRUE(program->Send(WM_CLOSE));
        EXPECT_EQ(program->WaitForExit(), 0);
    }

    testing_support::PrivateRuntimeFolder runtime;
    testing_support::TempDir work, logs;
    std::unique_ptr<export_testing::CamrelayProcess> program;
};

}  // namespace

TEST_F(CamrelayDurabilityTest, ACloseWaitsForItsFileToBeDurableWithoutHoldingTheOtherCameras)
{
    constexpr auto kSlowSync = std::chrono::milliseconds(600);
    Start(Strace("fsync", "delay_enter=600000"));
    Open(0);
    Open(1);
    for (int n = 0; n < 3; ++n) {
        ASSERT_GT(Frame(0, n).value_or(0), 0);
        ASSERT_GT(Frame(1, n).value_or(0), 0);
    }
    auto closing = std::async(std::launch::async, [&] {
        auto connection = win32::WindowConnection::Open(program->Address(), 5000);
        LRESULT ignored = 0;
        const auto start = Clock::now();
        const bool sent = connection && connection->Send({WM_CAM_CLOSE, 0, 0}, &ignored, 30000);
        return sent ? Clock::now() - start : Clock::duration::zero();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto other = win32::WindowConnection::Open(program->Address(), 5000);
    ASSERT_TRUE(other);
    for (int n = 3; n < 9; ++n) {
        ASSERT_GT(Frame(1, n, other.get()).value_or(0), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The file's sync and its folder's take twice kSlowSync; camera 1 was served meanwhile.
    EXPECT_EQ(closing.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "camera 1 was served only once camera 0's close was done";
    EXPECT_GE(closing.get(), kSlowSync) << "the close was answered before its file was synced";
    End();
    EXPECT_EQ(avi_check::ProbePackets(work.File("cam0.avi"), "v").size(), 3u);
    EXPECT_EQ(avi_check::ProbePackets(work.File("cam1.avi"), "v").size(), 9u);
}

TEST_F(CamrelayDurabilityTest, ASyncThatFailedIsReportedOnTheCamerasNextRequestOnce)
{
    // The first background sync of the recording's data fails.
    Start(Strace("fdatasync", "error=EIO:when=1"));
    Open(0);
    int acknowledged = 0, frame = 0;
    bool reported = false;
    // The file's first sync of data is due an eighth of the durability promise after its
    // first write; frames are acknowledged until then, however slow the machine.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!reported && Clock::now() < deadline) {
        const std::optional<int32_t> result = Frame(0, frame++);
        ASSERT_TRUE(result);
        if (*result > 0) ++acknowledged;
        reported = *result == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(reported) << "no request reported the failed sync";
    EXPECT_GT(acknowledged, 0) << "the failure was reported before any sync was due";
    EXPECT_EQ(Count(Boxes(), kIoErrorBox), 1u) << Boxes();
    for (int n = 0; n < 3; ++n, ++acknowledged) ASSERT_GT(Frame(0, frame++).value_or(0), 0);  // it records on
    ASSERT_TRUE(program->Send(WM_CAM_CLOSE, 0));
    End();
    EXPECT_EQ(Count(Boxes(), kIoErrorBox), 1u) << "reported once: " << Boxes();
    EXPECT_EQ(avi_check::DecodeErrors(work.File("cam0.avi")), "");
    EXPECT_EQ(avi_check::ProbePackets(work.File("cam0.avi"), "v").size(), size_t(acknowledged));
}

TEST_F(CamrelayDurabilityTest, AFinalSyncThatFailsIsReportedBeforeTheCloseIsAnswered)
{
    // The syncs of a camera: its folder's entry when it opens, then the file and the folder as
    // it closes. The file's fails.
    Start(Strace("fsync", "error=EIO:when=2"));
    Open(0);
    ASSERT_GT(Frame(0, 0).value_or(0), 0);
    ASSERT_TRUE(program->Send(WM_CAM_CLOSE, 0));
    EXPECT_EQ(Count(Boxes(), kIoErrorBox), 1u) << Boxes();
    End();
    EXPECT_EQ(Count(Boxes(), kIoErrorBox), 1u) << Boxes();
}
