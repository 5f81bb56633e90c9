// A power cut (see tests/vfw/loop_disk.h) right after Camrelay ended: a camera closed with
// WM_CAM_CLOSE and one finished by the end of the service are both whole on the disk, with
// every frame and caption; and right after a close request was answered, while the service
// records on: the closed camera is whole. Needs root; skipped otherwise.
#include <gtest/gtest.h>

#include "export/cam_protocol.h"
#include "tests/export/cam_requests.h"
#include "tests/export/camrelay_process.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/loop_disk.h"
#include "tests/win32/served_host.h"

using namespace cam_requests;

namespace {

// Frames stored per camera, and also the number of captions expected, since Record sends one
// caption after each frame.
constexpr int kFrames = 30;

void Record(export_testing::CamrelayProcess& program, const std::string& folder, int cam, int frames = kFrames)
{
    const std::string exchange = folder + "/" + std::to_string(cam) + ".tmp";
    testing_support::WriteAll(exchange, OpenRequest("cam" + std::to_string(cam) + ".avi"));
    ASSERT_TRUE(program.Send(WM_CAM_OPEN, WPARAM(cam)));
    for (int n = 0; n < frames; ++n) {
        testing_support::WriteAll(exchange, FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(n, 320, 240)));
        ASSERT_TRUE(program.Send(WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_FRAME));
        ASSERT_GT(ResultIn(exchange).value_or(0), 0);
        testing_support::WriteAll(exchange, TextRequest("frame " + std::to_string(n)));
        ASSERT_TRUE(program.Send(WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_TEXT));
    }
}

void ExpectWhole(const std::string& path)
{
    SCOPED_TRACE(path);
    ASSERT_TRUE(std::filesystem::exists(path)) << "gone after the power cut";
    EXPECT_EQ(avi_check::DecodeErrors(path), "");
    EXPECT_EQ(avi_check::ProbePackets(path, "v").size(), size_t(kFrames));
    const std::vector<std::string> captions = avi_check::ProbeTextPackets(path);
    ASSERT_EQ(captions.size(), size_t(kFrames));
    EXPECT_EQ(captions.back(), "frame " + std::to_string(kFrames - 1) + '\0');
}

}  // namespace

TEST(CamrelayPowerCutTest, ClosedCamerasSurviveAPowerCutRightAfterTheServiceEnded)
{
    testing_support::TempDir dir;
    const std::string disk = dir.File("disk");
    avi_check::LoopDisk loop(dir.File("disk.img"), disk);
    if (!loop.Ready()) GTEST_SKIP() << "no loop device with ext4 here: " << loop.Why();
    {
        testing_support::PrivateRuntimeFolder runtime;  // no other test's window is found
        export_testing::CamrelayProcess program(disk, dir.File("stderr.txt"));
        ASSERT_TRUE(program.Connect());
        Record(program, disk, 0);
        ASSERT_TRUE(program.Send(WM_CAM_CLOSE, 0));
        Record(program, disk, 1);
        ASSERT_TRUE(program.Send(WM_CLOSE));
        ASSERT_EQ(program.WaitForExit(), 0);
    }
    const std::string kept = dir.File("kept");
    ASSERT_TRUE(loop.KeptFiles(dir.File("copy.img"), dir.File("copy"), kept)) << loop.Why();
    for (const char* name : {"cam0.avi", "cam1.avi"}) ExpectWhole(kept + "/" + name);
}

TEST(CamrelayPowerCutTest, AClosedCameraSurvivesAPowerCutRightAfterItsCloseWasAnswered)
{
    testing_support::TempDir dir;
    const std::string disk = dir.File("disk");
    avi_check::LoopDisk loop(dir.File("disk.img"), disk);
    if (!loop.Ready()) GTEST_SKIP() << "no loop device with ext4 here: " << loop.Why();
    if (avi_check::Run({"strace", "-qq", "-o", "/dev/null", "true"}).exitCode != 0) GTEST_SKIP() << "no strace here";
    testing_support::PrivateRuntimeFolder runtime;
    // Slow syncs, so that a reply sent before its file is durable would meet the cut first.
    export_testing::CamrelayProcess program(disk, dir.File("stderr.txt"), {{"ASAN_OPTIONS", "detect_leaks=0"}},
                                            std::nullopt,
                                            {"strace", "-D", "-f", "--seccomp-bpf", "-qq", "-o", "/dev/null", "-e",
                                             "trace=fsync,fdatasync", "-e", "inject=fsync,fdatasync:delay_enter=300000"});
    ASSERT_TRUE(program.Connect());
    Record(program, disk, 1, 3);  // a camera that goes on recording
    Record(program, disk, 0);
    ASSERT_TRUE(program.Send(WM_CAM_CLOSE, 0));
    const std::string kept = dir.File("kept");
    ASSERT_TRUE(loop.KeptFiles(dir.File("copy.img"), dir.File("copy"), kept)) << loop.Why();
    ExpectWhole(kept + "/cam0.avi");
    ASSERT_TRUE(program.Send(WM_CLOSE));
    EXPECT_EQ(program.WaitForExit(), 0);
}
