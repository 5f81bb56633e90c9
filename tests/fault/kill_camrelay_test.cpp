// Camrelay killed with SIGKILL at random moments of a 32-camera recording, many times: every
// camera's file is read by ffmpeg without error and holds every frame whose result had been
// written back (and at most the one frame in flight besides).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "export/cam_protocol.h"
#include "tests/export/cam_requests.h"
#include "tests/export/camrelay_process.h"
#include "tests/export/side_by_side.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/win32/served_host.h"

using namespace cam_requests;

namespace {

constexpr int kCameras = 32;

// Eight rounds in the suite; KILL_ROUNDS asks for more.
int Rounds()
{
    const char* v = std::getenv("KILL_ROUNDS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 8;
}

// The moments of the kills come from this seed: KILL_TEST_SEED repeats a run, else a fresh one.
unsigned Seed()
{
    const char* v = std::getenv("KILL_TEST_SEED");
    return v && *v ? unsigned(std::strtoul(v, nullptr, 10)) : std::random_device{}();
}

}  // namespace

TEST(KillCamrelayTest, AcknowledgedFramesSurviveKills)
{
    const unsigned seed = Seed();
    std::printf("KILL_TEST_SEED=%u\n", seed);
    SCOPED_TRACE("KILL_TEST_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    int kills = 0;
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        testing_support::PrivateRuntimeFolder runtime;  // no other test's window is found
        testing_support::TempDir work, logs;
        export_testing::CamrelayProcess program(work.path().string(), logs.File("stderr.txt"));
        ASSERT_TRUE(program.Connect());
        auto exchange = [&](int cam) { return work.File(std::to_string(cam) + ".tmp"); };
        for (int cam = 0; cam < kCameras; ++cam) {
            testing_support::WriteAll(exchange(cam), OpenRequest("cam" + std::to_string(cam) + ".avi"));
            ASSERT_TRUE(program.Send(WM_CAM_OPEN, WPARAM(cam)));
        }
        const auto killAfter = std::chrono::milliseconds(50 + random() % 400);
        std::thread killer([&] {
            std::this_thread::sleep_for(killAfter);
            if (::kill(program.Pid(), SIGKILL) == 0) ++kills;
        });
        std::vector<int> acknowledged(kCameras, 0);
        bool alive = true;
        for (int n = 0; alive; ++n) {
            const Bytes frame = FrameRequest(camrelay::DefaultFrameFormat(), avi_check::SceneFrame(n, 320, 240));
            for (int cam = 0; cam < kCameras && alive; ++cam) {
                testing_support::WriteAll(exchange(cam), frame);
                alive = program.Send(WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_FRAME);
                const auto result = ResultIn(exchange(cam));
                if (alive && result && *result > 0) ++acknowledged[cam];
                if (!alive) break;
                testing_support::WriteAll(exchange(cam), TextRequest("frame " + std::to_string(n)));
                alive = program.Send(WM_CAM_WRITE, WPARAM(cam), CAM_WRITE_TEXT);
            }
        }
        killer.join();
        program.WaitForExit();

        std::vector<std::vector<std::string>> commands;
        for (int cam = 0; cam < kCameras; ++cam) {
            const std::string path = work.File("cam" + std::to_string(cam) + ".avi");
            commands.push_back({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
            commands.push_back({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=size",
                                "-of", "csv=p=0", path});
        }
        const auto results = export_testing::RunSideBySide(commands, logs.path().string());
        for (int cam = 0; cam < kCameras; ++cam) {
            SCOPED_TRACE("round " + std::to_string(round) + " camera " + std::to_string(cam));
            const auto& decode = results[2 * size_t(cam)];
            const auto& probe = results[2 * size_t(cam) + 1];
            const int packets = int(std::count(probe.out.begin(), probe.out.end(), '\n'));
            EXPECT_EQ(probe.err, "");
            EXPECT_EQ(probe.exitCode, 0);
            // A camera killed before its first frame holds no picture for ffmpeg to decode.
            if (packets > 0) {
                EXPECT_EQ(decode.err + decode.out, "");
                EXPECT_EQ(decode.exitCode, 0);
            }
            EXPECT_GE(packets, acknowledged[size_t(cam)]);
            EXPECT_LE(packets, acknowledged[size_t(cam)] + 1);
        }
    }
    EXPECT_EQ(kills, rounds);
}
