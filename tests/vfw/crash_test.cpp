// A writer killed with SIGKILL in the middle of a recording leaves a file that ffmpeg reads
// without error, holding every frame and caption whose write had returned, and whose indexes
// lead GStreamer and MediaInfo to every one of those frames.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/vfw/avi_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace avi_check;
using namespace vfw_test;

namespace {

std::string Caption(int n)
{
    return "caption " + std::to_string(n);
}

// Runs in the child: records until killed, reporting each frame and caption once stored.
[[noreturn]] void RecordUntilKilled(const std::string& path, int ackFd, uint64_t segmentLimit)
{
    vfw::SetSegmentLimitForTesting(segmentLimit);
    OpenFile f;
    if (f.Open(path) != AVIERR_OK) _exit(2);
    PAVISTREAM video = f.Add(VideoInfo(320, 240));
    PAVISTREAM compressed = f.Compress(video, Iv50Options());
    PAVISTREAM text = f.Add(TextInfo(320, 240));
    BITMAPINFOHEADER h = Bitmap(320, 240);
    DWORD four = 4;
    if (AVIStreamSetFormat(compressed, 0, &h, sizeof h) != AVIERR_OK ||
        AVIStreamSetFormat(text, 0, &four, sizeof four) != AVIERR_OK)
        _exit(3);
    for (int n = 0;; ++n) {
        std::vector<uint8_t> frame = SceneFrame(n, 320, 240);
        std::string caption = Caption(n);
        if (AVIStreamWrite(compressed, n, 1, frame.data(), LONG(frame.size()), 0, nullptr, nullptr) != AVIERR_OK ||
            AVIStreamWrite(text, n, 1, caption.data(), LONG(caption.size() + 1), AVIIF_KEYFRAME, nullptr,
                           nullptr) != AVIERR_OK)
            _exit(4);
        const int32_t acknowledged = n + 1;
        if (write(ackFd, &acknowledged, sizeof acknowledged) != sizeof acknowledged) _exit(5);
    }
}

}  // namespace

class CrashTest : public testing::TestWithParam<uint64_t> {};

TEST_P(CrashTest, AKilledWriterLosesNoAcknowledgedSample)
{
    constexpr int kKillAfter = 45;
    testing_support::TempDir dir;
    const std::string path = dir.File("killed.avi");
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(acks[0]);
        RecordUntilKilled(path, acks[1], GetParam());
    }
    close(acks[1]);
    int32_t acknowledged = 0, value = 0;
    while (acknowledged < kKillAfter && read(acks[0], &value, sizeof value) == sizeof value) acknowledged = value;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
    while (read(acks[0], &value, sizeof value) == sizeof value) acknowledged = value;
    close(acks[0]);
    ASSERT_GE(acknowledged, kKillAfter);

    EXPECT_EQ(DecodeErrors(path), "");
    // Every acknowledged frame is there; the one being written when the kill came may be too.
    const size_t frames = ProbePackets(path, "v").size();
    EXPECT_GE(frames, size_t(acknowledged));
    EXPECT_LE(frames, size_t(acknowledged) + 1);
    const std::vector<std::string> captions = ProbeTextPackets(path);
    ASSERT_GE(captions.size(), size_t(acknowledged));
    for (int n = 0; n < acknowledged; ++n) EXPECT_EQ(captions[n], Caption(n) + '\0');
    if (GetParam() != 0) {
        EXPECT_GE(RiffFile(path).Top().size(), 2u) << "killed within a later segment";
    }
    // Readers that go by the indexes find every acknowledged frame too.
    const int gstFrames = GstVideoFrames(path);
    EXPECT_GE(gstFrames, acknowledged) << "GStreamer";
    EXPECT_LE(gstFrames, acknowledged + 1) << "GStreamer";
    const MediaInfoVideo mediaInfo = ProbeMediaInfo(path);
    EXPECT_GE(mediaInfo.frames, acknowledged) << "MediaInfo";
    EXPECT_LE(mediaInfo.frames, acknowledged + 1) << "MediaInfo";
    EXPECT_GE(mediaInfo.durationMs, 100LL * acknowledged) << "MediaInfo";
    EXPECT_LE(mediaInfo.durationMs, 100LL * (acknowledged + 1)) << "MediaInfo";
}

// 0: the real segment size; 64 KiB: the kill comes within an AVIX segment.
INSTANTIATE_TEST_SUITE_P(SegmentSizes, CrashTest, testing::Values(uint64_t(0), uint64_t(64 * 1024)),
                         [](const auto& test) {
                             return test.param == 0 ? std::string("DefaultLimit")
                                                    : "LimitOf" + std::to_string(test.param) + "Bytes";
                         });
