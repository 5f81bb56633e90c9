// A power cut while the library records (see loop_disk.h): a finished recording is whole, one
// still open loses at most its last 2 seconds, also when its writer has gone quiet. Needs root;
// skipped otherwise.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/loop_disk.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using namespace vfw_test;

namespace {

constexpr int kClosedFrames = 30;
constexpr int kKillAfter = 45;
// The recordings run at 10 frames a second.
constexpr int kFramesPerTwoSeconds = 20;

// Runs in the forked child, where a failed assertion would go unseen by the parent. _exit also
// skips destructors, among them that of the disk, which would unmount it under the parent. Each
// step that can fail has an exit code of its own.
void Record(OpenFile& f, const std::string& path, PAVISTREAM& video, PAVISTREAM& text)
{
    if (f.Open(path) != AVIERR_OK) _exit(2);
    video = f.Add(VideoInfo(64, 48));
    text = f.Add(TextInfo(64, 48));
    BITMAPINFOHEADER h = Bitmap(64, 48);
    DWORD four = 4;
    if (!video || !text || AVIStreamSetFormat(video, 0, &h, sizeof h) != AVIERR_OK ||
        AVIStreamSetFormat(text, 0, &four, sizeof four) != AVIERR_OK)
        _exit(3);
}

// Returns only when both writes have succeeded, so a frame is not acknowledged without its
// caption.
void WriteFrameAndCaption(PAVISTREAM video, PAVISTREAM text, int n)
{
    std::vector<uint8_t> frame = SceneFrame(n, 64, 48);
    const std::string caption = "caption " + std::to_string(n);
    if (AVIStreamWrite(video, n, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr) != AVIERR_OK ||
        AVIStreamWrite(text, n, 1, const_cast<char*>(caption.c_str()), LONG(caption.size() + 1), AVIIF_KEYFRAME,
                       nullptr, nullptr) != AVIERR_OK)
        _exit(4);
}

// In the child: one recording finished, then another one that goes on until the kill.
[[noreturn]] void RecordThenHang(const std::string& folder, int ackFd)
{
    {
        // This block ends the first recording before the second begins; the kill comes later and
        // finds it closed.
        OpenFile f;
        PAVISTREAM video = nullptr, text = nullptr;
        Record(f, folder + "/closed.avi", video, text);
        for (int n = 0; n < kClosedFrames; ++n) WriteFrameAndCaption(video, text, n);
    }
    OpenFile f;
    PAVISTREAM video = nullptr, text = nullptr;
    Record(f, folder + "/open.avi", video, text);
    // Frames 0 to 44 are written and acknowledged as 1 to 45. After that the loop just waits:
    // leaving it would destroy `f` and close the recording that has to be open when the kill
    // comes. pause returns after a handled signal, so it is called again and again.
    for (int n = 0;; ++n) {
        if (n < kKillAfter) WriteFrameAndCaption(video, text, n);
        const int32_t acknowledged = std::min(n + 1, kKillAfter);
        if (n < kKillAfter && write(ackFd, &acknowledged, sizeof acknowledged) != sizeof acknowledged) _exit(5);
        if (n >= kKillAfter) pause();
    }
}

// A recorder on a loop disk of its own, run in a child that tells the test through a pipe how
// far it got, and killed as a power cut would stop it.
class PowerCutTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!disk.Ready()) GTEST_SKIP() << "no loop device with ext4 here: " << disk.Why();
    }

    // Runs `record` (given the pipe's writing end; it never returns) in a child; the pipe's
    // reading end in `acks`.
    void StartRecorder(const std::function<void(int)>& record)
    {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ends[0]);
            record(ends[1]);
            _exit(6);
        }
        close(ends[1]);
        acks = ends[0];
    }

    // A test that stopped early leaves no recorder behind holding the disk.
    void TearDown() override
    {
        if (pid > 0) KillRecorder();
    }

    void KillRecorder()
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    testing_support::TempDir dir;
    const std::string mountPoint = dir.File("disk");
    LoopDisk disk{dir.File("disk.img"), mountPoint};
    pid_t pid = -1;
    int acks = -1;
};

}  // namespace

TEST_F(PowerCutTest, ClosedRecordingsAreWholeAndOpenOnesLoseAtMostTwoSeconds)
{
    ASSERT_NO_FATAL_FAILURE(StartRecorder([&](int ackFd) { RecordThenHang(mountPoint, ackFd); }));
    int32_t acknowledged = 0, value = 0;
    while (acknowledged < kKillAfter && read(acks, &value, sizeof value) == sizeof value) acknowledged = value;
    KillRecorder();
    close(acks);
    ASSERT_EQ(acknowledged, kKillAfter);

    const std::string kept = dir.File("kept");
    ASSERT_TRUE(disk.KeptFiles(dir.File("copy.img"), dir.File("copy"), kept)) << disk.Why();

    const std::string closed = kept + "/closed.avi", open = kept + "/open.avi";
    ASSERT_TRUE(std::filesystem::exists(closed)) << "the finished recording is gone";
    EXPECT_EQ(DecodeErrors(closed), "");
    EXPECT_EQ(ProbePackets(closed, "v").size(), size_t(kClosedFrames));
    const std::vector<std::string> captions = ProbeTextPackets(closed);
    ASSERT_EQ(captions.size(), size_t(kClosedFrames));
    EXPECT_EQ(captions.back(), "caption " + std::to_string(kClosedFrames - 1) + '\0');

    ASSERT_TRUE(std::filesystem::exists(open)) << "the recording's folder entry is gone";
    EXPECT_EQ(DecodeErrors(open), "");
    const size_t frames = ProbePackets(open, "v").size();
    EXPECT_GE(frames, size_t(kKillAfter - kFramesPerTwoSeconds));
    EXPECT_LE(frames, size_t(kKillAfter));
}

// Frames written and then nothing more: the clock makes them durable, not the next write.
TEST_F(PowerCutTest, ARecordingThatWentQuietIsMadeDurableOnTheClock)
{
    constexpr int kQuietFrames = 5;
    ASSERT_NO_FATAL_FAILURE(StartRecorder([&](int ackFd) {
        OpenFile f;
        PAVISTREAM video = nullptr, text = nullptr;
        Record(f, mountPoint + "/quiet.avi", video, text);
        // Opened a while before its first frame, as a camera is: its file has been durable then.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int n = 0; n < kQuietFrames; ++n) WriteFrameAndCaption(video, text, n);
        const char done = 1;
        if (write(ackFd, &done, 1) != 1) _exit(5);
        for (;;) pause();
    }));
    char done = 0;
    ASSERT_EQ(read(acks, &done, 1), 1);
    close(acks);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // the promise's time
    KillRecorder();

    const std::string kept = dir.File("kept");
    ASSERT_TRUE(disk.KeptFiles(dir.File("copy.img"), dir.File("copy"), kept)) << disk.Why();
    const std::string quiet = kept + "/quiet.avi";
    ASSERT_TRUE(std::filesystem::exists(quiet)) << "the recording's folder entry is gone";
    EXPECT_EQ(DecodeErrors(quiet), "");
    EXPECT_EQ(ProbePackets(quiet, "v").size(), size_t(kQuietFrames));
}
