/*
 * Makes AVI files in three ways: step by step through AAviCvrtInst, through direct AVI stream
 * calls with chosen sample bytes, and in a forked child for recordings that may end by SIGKILL.
 * The child sends a running frame count through a pipe; RecordLong reads it until the pipe ends
 * and then judges how the child ended. A segment limit set in the child stays there, while
 * SegmentLimit sets it in the calling process.
 */
#include "tests/camcaptions/recordings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "export/avi_cvrt_inst.h"
#include "platform/vfw/avi_writer.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

namespace camcaptions_test {

std::vector<Step> Frames(int count)
{
    return std::vector<Step>(size_t(count), Step{});
}

Step Caption(const std::string& text)
{
    return Step{false, text};
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void RecordAsCamrelay(const std::string& path, const std::vector<Step>& steps)
{
    AVIFileInit();
    auto* writer = new AAviCvrtInst(0, path.c_str());
    // The reference taken by AddRef is given up by Release below, which must come before
    // AVIFileExit.
    writer->AddRef();
    BITMAPINFOHEADER h = vfw_test::Bitmap(320, 240);
    writer->Create(&h);
    // Counts frames only, so captions between them do not skip pictures of the scene.
    int frame = 0;
    for (const Step& step : steps) {
        LONG written = 0;
        if (step.frame) {
            const std::vector<uint8_t> bits = avi_check::SceneFrame(frame++, 320, 240);
            EXPECT_TRUE(writer->WriteFrame(&h, bits.data(), &written));
        } else {
            EXPECT_TRUE(writer->WriteText(step.text.c_str(), int(step.text.size()), &written));
        }
    }
    writer->Release();
    AVIFileExit();
}

void RecordSamples(const std::string& path, int frames, const std::vector<SampleAt>& captions)
{
    constexpr int kWidth = 16, kHeight = 8;
    vfw_test::OpenFile f;
    ASSERT_EQ(f.Open(path), AVIERR_OK);
    PAVISTREAM video = f.Add(vfw_test::VideoInfo(kWidth, kHeight));
    BITMAPINFOHEADER h = vfw_test::Bitmap(kWidth, kHeight);
    ASSERT_EQ(AVIStreamSetFormat(video, 0, &h, sizeof h), AVIERR_OK);
    PAVISTREAM text = f.Add(vfw_test::TextInfo(kWidth, kHeight));
    DWORD four = 4;
    ASSERT_EQ(AVIStreamSetFormat(text, 0, &four, sizeof four), AVIERR_OK);
    for (int n = 0; n < frames; ++n) {
        std::vector<uint8_t> bits = avi_check::SceneFrame(n, kWidth, kHeight);
        ASSERT_EQ(AVIStreamWrite(video, n, 1, bits.data(), LONG(bits.size()), AVIIF_KEYFRAME, nullptr, nullptr),
                  AVIERR_OK);
    }
    // Taken by value because AVIStreamWrite wants a non-const buffer. The size is the string's
    // own, with no terminating zero added.
    for (SampleAt c : captions)
        ASSERT_EQ(AVIStreamWrite(text, c.position, 1, c.bytes.data(), LONG(c.bytes.size()), AVIIF_KEYFRAME, nullptr,
                                 nullptr),
                  AVIERR_OK);
}

// With captionEvery 3, frame 4 gives nothing, frame 6 "block 2", and frame 15 "block 5" and "frame
// 15". Frame 0 is block 0 and gets two texts as well. captionEvery must not be 0.
std::vector<std::string> CaptionsAfterFrame(int n, int captionEvery)
{
    if (n % captionEvery != 0) return {};
    const int block = n / captionEvery;
    std::vector<std::string> texts{"block " + std::to_string(block)};
    if (block % 5 == 0) texts.push_back("frame " + std::to_string(n));
    return texts;
}

namespace {

uint64_t FileSize(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// The child's part: exits 0 once the file is finished, another status when a call failed.
[[noreturn]] void WriteLong(const std::string& path, const LongRecording& r, int ackFd)
{
    if (r.segmentLimit) vfw::SetSegmentLimitForTesting(r.segmentLimit);
    {
        // The inner scope ends the life of `f` before _exit(0), which runs no destructors itself.
        vfw_test::OpenFile f;
        if (f.Open(path) != AVIERR_OK) _exit(2);
        PAVISTREAM video = f.Add(vfw_test::VideoInfo(r.width, r.height));
        if (video && r.compressed) video = f.Compress(video, vfw_test::Iv50Options());
        PAVISTREAM text = f.Add(vfw_test::TextInfo(r.width, r.height));
        BITMAPINFOHEADER h = vfw_test::Bitmap(r.width, r.height);
        DWORD four = 4;
        if (!video || !text || AVIStreamSetFormat(video, 0, &h, sizeof h) != AVIERR_OK ||
            AVIStreamSetFormat(text, 0, &four, sizeof four) != AVIERR_OK)
            _exit(3);
        std::vector<uint8_t> bits(h.biSizeImage);
        for (int n = 0; n < r.frames; ++n) {
            if (r.compressed)
                bits = avi_check::SceneFrame(n, r.width, r.height);
            else
                std::fill(bits.begin(), bits.end(), uint8_t(n));
            if (AVIStreamWrite(video, n, 1, bits.data(), LONG(bits.size()), AVIIF_KEYFRAME, nullptr, nullptr))
                _exit(4);
            // The size of t.size() + 1 stores the terminating zero too, which marks where each
            // text ends when a frame has two at position n.
            for (const std::string& t : CaptionsAfterFrame(n, r.captionEvery))
                if (AVIStreamWrite(text, n, 1, const_cast<char*>(t.c_str()), LONG(t.size() + 1), AVIIF_KEYFRAME,
                                   nullptr, nullptr))
                    _exit(5);
            // Sent after the frame and its captions are written and before the kill, so the
            // parent's last count includes the frame after which the child died.
            const int32_t acknowledged = n + 1;
            if (write(ackFd, &acknowledged, sizeof acknowledged) != sizeof acknowledged) _exit(6);
            // Killed by itself, so the point does not depend on how fast the parent reads.
            if (r.killAtBytes && FileSize(path) >= r.killAtBytes) raise(SIGKILL);
        }
    }
    _exit(0);
}

}  // namespace

Recorded RecordLong(const std::string& path, const LongRecording& recording)
{
    int acks[2];
    if (pipe(acks) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(acks[0]);
        WriteLong(path, recording, acks[1]);
    }
    // The parent's copy of the write end has to go, or read would never report the end of the pipe
    // once the child is gone.
    close(acks[1]);
    Recorded result{0, false};
    for (int32_t value = 0; read(acks[0], &value, sizeof value) == sizeof value;) result.acknowledged = value;
    close(acks[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A killed child keeps its count: dying after frame 119 gives {120, true}. A child that exits
    // with status 4 gives {-1, false}.
    result.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!result.killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) result.acknowledged = -1;
    return result;
}

SegmentLimit::SegmentLimit(uint64_t bytes)
{
    vfw::SetSegmentLimitForTesting(bytes);
}

SegmentLimit::~SegmentLimit()
{
    // Goes back to 0, the writer's own size, and not to a limit set before, so an inner scope also
    // ends the outer one's limit.
    vfw::SetSegmentLimitForTesting(0);
}

}  // namespace camcaptions_test
