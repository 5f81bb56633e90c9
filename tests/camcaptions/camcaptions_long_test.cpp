// Recordings of three RIFF segments, finished and killed in each segment: camcaptions gives the
// captions ffprobe reads from them, at the same times. A long segment holds several standard
// indexes per stream, each listed in the super index; all of them count.
#include <gtest/gtest.h>

#include "tests/camcaptions/caption_check.h"
#include "tests/camcaptions/recordings.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"

using namespace camcaptions_test;
using testing_support::TempDir;

namespace {

// Every caption written for the first `frames` frames, as a reader shows it (its end aside).
std::vector<ShownCue> Written(int frames, int captionEvery)
{
    std::vector<ShownCue> cues;
    for (int n = 0; n < frames; ++n) {
        std::string text;
        for (const std::string& t : CaptionsAfterFrame(n, captionEvery)) text += (text.empty() ? "" : "\n") + t;
        if (!text.empty()) cues.push_back({n * 100LL, 0, text});
    }
    return cues;
}

// Checks a recording of `segments` RIFF segments against ffprobe and against what was written.
void ExpectCaptionsOfLongRecording(const TempDir& dir, const std::string& avi, const LongRecording& recording,
                                   const Recorded& recorded, size_t segments)
{
    ASSERT_GT(recorded.acknowledged, 0);
    ASSERT_EQ(avi_check::RiffFile(avi).Top().size(), segments);
    const std::vector<ShownCue> cues = CuesByCamcaptions(dir.path().string(), avi);
    EXPECT_TRUE(SameCues(cues, CuesByFfprobe(avi)));
    const std::vector<ShownCue> written = Written(recorded.acknowledged, recording.captionEvery);
    ASSERT_GE(cues.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(cues[i].startMs, written[i].startMs) << i;
        EXPECT_EQ(cues[i].text, written[i].text) << i;
    }
    if (!recorded.killed) {
        EXPECT_EQ(cues.size(), written.size());
        EXPECT_EQ(cues.back().endMs, recording.frames * 100LL);
    }
}

// Small segments of small frames: thousands of samples per segment, so each stream's index of
// a segment takes several blocks (the first holds 512 entries, each later one twice as many).
constexpr uint64_t kSegment = 1 << 20;

struct KillPoint {
    const char* name;
    double segments;  // file size at the kill, in segments; 0: finished
    size_t riffs;
};

const KillPoint kKillPoints[] = {
    {"Finished", 0, 3},
    {"KilledInTheFirstSegment", 0.8, 1},
    {"KilledInTheSecondSegment", 1.6, 2},
    {"KilledInTheThirdSegment", 2.5, 3},
};

class ThreeSegmentRecordingTest : public testing::TestWithParam<KillPoint> {};

}  // namespace

TEST_P(ThreeSegmentRecordingTest, CaptionsAreWhereFfprobeFindsThem)
{
    TempDir dir;
    const std::string avi = dir.File("long.avi");
    LongRecording recording;
    recording.segmentLimit = kSegment;
    recording.frames = GetParam().segments > 0 ? 10000 : 5000;  // 5,000 fill three segments
    recording.killAtBytes = uint64_t(GetParam().segments * double(kSegment));
    const Recorded recorded = RecordLong(avi, recording);
    EXPECT_EQ(recorded.killed, GetParam().segments > 0);
    ExpectCaptionsOfLongRecording(dir, avi, recording, recorded, GetParam().riffs);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, ThreeSegmentRecordingTest, testing::ValuesIn(kKillPoints),
                         [](const auto& test) { return std::string(test.param.name); });

// The real segment size: past 2 GiB a recording is in its third segment. Frames of 640 x 480
// (900 KiB each) get there in 2,400 frames; killed, once the file holds 2 GiB and 100 MiB.
class PastTwoGibibytesTest : public testing::TestWithParam<bool> {};

TEST_P(PastTwoGibibytesTest, ARecordingOfThreeSegments)
{
    const bool killed = GetParam();
    TempDir dir;
    const std::string avi = dir.File("big.avi");
    LongRecording recording;
    recording.width = 640;
    recording.height = 480;
    recording.frames = killed ? 3000 : 2400;
    recording.killAtBytes = killed ? (uint64_t(2) << 30) + (uint64_t(100) << 20) : 0;
    const Recorded recorded = RecordLong(avi, recording);
    EXPECT_EQ(recorded.killed, killed);
    ExpectCaptionsOfLongRecording(dir, avi, recording, recorded, 3);
}

INSTANTIATE_TEST_SUITE_P(FinishedAndKilled, PastTwoGibibytesTest, testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "KilledInTheThird" : "Finished"); });
