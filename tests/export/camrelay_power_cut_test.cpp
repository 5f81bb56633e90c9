// A power cut right after Camrelay ended (see tests/vfw/loop_disk.h): a camera closed with
// WM_CAM_CLOSE and one finished by the end of the service are both whole on the disk, with
// every frame and caption. Needs root; skipped otherwise.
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

// Opens camera `cam` and stores kFrames frames, each with its caption. It leaves the camera open,
// so the caller decides how it ends. The function returns void because the ASSERT macros need
// that.
void Record(export_testing::CamrelayProcess& program, const std::string& folder, int cam)
{
    // The program runs with `folder` as its current directory, so camera 1 exchanges through
    // "1.tmp" there. The same file carries every request of that camera, so one Send must have
    // returned before the next request is written over it.
    const std::string exchange = folder + "/" + std::to_string(cam) + ".tmp";
    testing_support::WriteAll(exchange, OpenRequest("cam" + std::to_string(cam) + ".avi"));
    ASSERT_TRUE(program.Send(WM_CAM_OPEN, WPARAM(cam)));
    for (int n = 0; n < kFrames; ++n) {
        testing_support::WriteAll(exchange, FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(n, 320, 240)));
        ASSERT_TRUE(program.Send(WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_FRAME));
        // The result is read before the caption request overwrites the file. A missing result
        // counts as 0 and fails like a frame that was not stored.
        ASSERT_GT(ResultIn(exchange).value_or(0), 0);
        testing_support::WriteAll(exchange, TextRequest("frame " + std::to_string(n)));
        ASSERT_TRUE(program.Send(WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_TEXT));
    }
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
        // Camera 0 is finished by its own message. Camera 1 is still open when WM_CLOSE arrives,
        // so the end of the service has to finish it.
        ASSERT_TRUE(program.Send(WM_CAM_CLOSE, 0));
        Record(program, disk, 1);
        ASSERT_TRUE(program.Send(WM_CLOSE));
        // Status 0 means the program ended by itself. Had the destructor killed it, the test would
        // say nothing about a normal end.
        ASSERT_EQ(program.WaitForExit(), 0);
    }
    const std::string kept = dir.File("kept");
    ASSERT_TRUE(loop.KeptFiles(dir.File("copy.img"), dir.File("copy"), kept)) << loop.Why();
    for (const char* name : {"cam0.avi", "cam1.avi"}) {
        SCOPED_TRACE(name);
        const std::string path = kept + "/" + name;
        ASSERT_TRUE(std::filesystem::exists(path)) << "gone after the power cut";
        EXPECT_EQ(avi_check::DecodeErrors(path), "");
        EXPECT_EQ(avi_check::ProbePackets(path, "v").size(), size_t(kFrames));
        const std::vector<std::string> captions = avi_check::ProbeTextPackets(path);
        ASSERT_EQ(captions.size(), size_t(kFrames));
        // Appending '\0' to a std::string adds a real character, so the last caption is "frame 29"
        // with its terminator, 9 characters.
        EXPECT_EQ(captions.back(), "frame " + std::to_string(kFrames - 1) + '\0');
    }
}
