// Every message number from 0 to 0x4FF, with extreme parameters, sent from another process to the
// real Camrelay and the real Mesker: both go on running and answering, and no answer to a
// pointer message carries anything.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

#include "export/cam_protocol.h"
#include "platform/win32/control_messages.h"
#include "platform/win32/window_transport.h"
#include "platform/win32/window_transport_filter.h"
#include "tests/export/cam_requests.h"
#include "tests/export/camrelay_process.h"
#include "tests/seal_ui/private_folders.h"
#include "tests/seal_ui/program_run.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"

using namespace std::chrono_literals;
using export_testing::CamrelayProcess;
using testing_support::TempDir;

namespace {

constexpr const char* kMeskerCaption = "    Quorin Tamblex";
constexpr UINT kLastSwept = 0x4FF;
constexpr int kConnectionsPerWindow = 4;

// Parameters at the edges of what travels (32 bits) ...
constexpr uint32_t kWParams[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
constexpr int32_t kLParams[] = {0, 1, -1, INT32_MAX, INT32_MIN};
// ... and beyond it: the client refuses them, they never leave this process.
constexpr int64_t kTooWide[] = {INT64_MIN, INT64_MAX, int64_t(1) << 32};

// Messages that end a program by design: a close request, the end of a window, a quit.
bool EndsTheProgram(UINT message, uint32_t wParam)
{
    if (message == WM_CLOSE || message == WM_DESTROY || message == WM_QUIT || message == WM_NCDESTROY) return true;
    // IDOK, IDCANCEL: Camrelay's dialog ends with them, as with its ABORT button.
    return message == WM_COMMAND && ((wParam & 0xFFFF) == 1 || (wParam & 0xFFFF) == 2);
}

struct SweepResult {
    long sent = 0;
    long failed = 0;
    long pointerAnswers = 0;  // pointer messages answered with anything but 0
    std::string firstFailure;
};

// Sends every message and parameter pair, spread over several connections at once.
SweepResult Sweep(const win32::WindowAddress& window)
{
    std::atomic<long> sent{0}, failed{0}, pointerAnswers{0};
    std::mutex failureMutex;
    std::string firstFailure;
    std::vector<std::thread> threads;
    for (int slice = 0; slice < kConnectionsPerWindow; ++slice) {
        threads.emplace_back([&, slice] {
            auto connection = win32::WindowConnection::Open(window, 5000);
            for (UINT message = slice; message <= kLastSwept; message += kConnectionsPerWindow) {
                for (const uint32_t wParam : kWParams) {
                    if (EndsTheProgram(message, wParam)) continue;
                    for (const int32_t lParam : kLParams) {
                        LRESULT result = 0;
                        std::string error;
                        if (!connection || !connection->Send({message, wParam, lParam}, &result, 10000, &error)) {
                            ++failed;
                            std::lock_guard lock(failureMutex);
                            if (firstFailure.empty())
                                firstFailure = "message " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                                               std::to_string(lParam) + ": " + error;
                            connection = win32::WindowConnection::Open(window, 5000);
                            continue;
                        }
                        ++sent;
                        if (win32::CarriesPointer(message) && result != 0) ++pointerAnswers;
                    }
                }
                if (connection && !EndsTheProgram(message, 1)) connection->Post({message, 1, -1}, 5000);
            }
        });
    }
    for (auto& t : threads) t.join();
    return {sent.load(), failed.load(), pointerAnswers.load(), firstFailure};
}

// Parameters that do not fit 32 bits are refused by the client before anything is sent.
void ExpectTooWideRefused(const win32::WindowAddress& window)
{
    for (const int64_t value : kTooWide) {
        std::string error;
        LRESULT result = 0;
        EXPECT_FALSE(win32::SendWindowMessage(window, {WM_SETTEXT, 0, LPARAM(value)}, &result, 5000, &error));
        EXPECT_NE(error.find("does not fit in 32 bits"), std::string::npos) << error;
        EXPECT_FALSE(win32::SendWindowMessage(window, {WM_SETTEXT, WPARAM(value), 0}, &result, 5000, &error));
    }
}

}  // namespace

TEST(MessageSweepTest, BothProgramsSurviveEveryMessageWithExtremeParameters)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    mesker_testing::PrivateFolders folders;
    TempDir work, logs;
    CamrelayProcess camrelay(work.path().string(), logs.File("camrelay.txt"));
    mesker_testing::ProgramRun mesker(MESKER_BINARY, {"/MORVA"});
    ASSERT_TRUE(camrelay.Connect());
    ASSERT_TRUE(mesker_testing::WaitUntil([] { return win32::FindWindowByCaption(kMeskerCaption).has_value(); }, 10s))
        << mesker.Err();
    const win32::WindowAddress meskerWindow = *win32::FindWindowByCaption(kMeskerCaption);

    SweepResult results[2];
    std::thread other([&] { results[1] = Sweep(meskerWindow); });
    results[0] = Sweep(camrelay.Address());
    other.join();
    ExpectTooWideRefused(camrelay.Address());
    ExpectTooWideRefused(meskerWindow);

    const char* names[] = {"Camrelay", "Mesker"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(results[i].failed, 0) << results[i].firstFailure;
        EXPECT_GT(results[i].sent, 30000);
        EXPECT_EQ(results[i].pointerAnswers, 0);
        std::cout << names[i] << ": " << results[i].sent << " messages answered\n";
    }
    // Both still run and answer: Mesker its user-data tag, Camrelay a camera's frame.
    EXPECT_TRUE(mesker.Running()) << mesker.Err();
    uint32_t tag = 0;
    EXPECT_TRUE(win32::GetWindowUserData(meskerWindow, &tag, 5000));
    EXPECT_EQ(tag, MakeFourCC('T', 'A', 'M', 'B'));
    testing_support::WriteAll(work.File("5.tmp"), cam_requests::OpenRequest(work.File("cam5.avi")));
    ASSERT_TRUE(camrelay.Send(WM_CAM_OPEN, 5));
    testing_support::WriteAll(work.File("5.tmp"), cam_requests::FrameRequest(camrelay::DefaultFrameFormat(),
                                                                             avi_check::SceneFrame(0, 320, 240)));
    ASSERT_TRUE(camrelay.Send(WM_CAM_WRITE, 5, CAM_WRITE_FRAME));
    EXPECT_GT(cam_requests::ResultIn(work.File("5.tmp")).value_or(0), 0);
}
