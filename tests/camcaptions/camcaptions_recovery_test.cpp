// Recordings that no index describes completely: a writer killed in the first or a later
// segment, and finished multi-segment files whose indexes are damaged. Every acknowledged
// caption is found, at the time ffprobe gives it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "export/avi_cvrt_inst.h"
#include "platform/vfw/avi_writer.h"
#include "tests/camcaptions/caption_check.h"
#include "tests/camcaptions/recordings.h"
#include "tests/support/temp_dir.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace camcaptions_test;
using testing_support::TempDir;

namespace {

constexpr uint64_t kSmallSegments = 64 * 1024;

std::string CaptionOf(int n)
{
    return "caption " + std::to_string(n);
}

// Runs in the child: a frame and its caption, acknowledged once both are stored, until killed.
[[noreturn]] void RecordUntilKilled(const std::string& path, int ackFd, uint64_t segmentLimit)
{
    vfw::SetSegmentLimitForTesting(segmentLimit);
    AVIFileInit();
    auto* writer = new AAviCvrtInst(0, path.c_str());
    writer->AddRef();
    BITMAPINFOHEADER h = vfw_test::Bitmap(320, 240);
    writer->Create(&h);
    for (int n = 0;; ++n) {
        const std::vector<uint8_t> bits = avi_check::SceneFrame(n, 320, 240);
        const std::string caption = CaptionOf(n);
        LONG written = 0;
        if (!writer->WriteFrame(&h, bits.data(), &written) ||
            !writer->WriteText(caption.c_str(), int(caption.size()), &written))
            _exit(4);
        const int32_t acknowledged = n + 1;
        if (write(ackFd, &acknowledged, sizeof acknowledged) != sizeof acknowledged) _exit(5);
    }
}

// Starts a recording, kills it after `killAfter` acknowledged frames; returns how many were.
int32_t RecordAndKill(const std::string& path, uint64_t segmentLimit, int32_t killAfter)
{
    int acks[2];
    if (pipe(acks) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(acks[0]);
        RecordUntilKilled(path, acks[1], segmentLimit);
    }
    close(acks[1]);
    int32_t acknowledged = 0, value = 0;
    while (acknowledged < killAfter && read(acks[0], &value, sizeof value) == sizeof value) acknowledged = value;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (read(acks[0], &value, sizeof value) == sizeof value) acknowledged = value;
    close(acks[0]);
    return WIFSIGNALED(status) ? acknowledged : -1;
}

}  // namespace

class KilledRecordingTest : public testing::TestWithParam<uint64_t> {};

TEST_P(KilledRecordingTest, EveryAcknowledgedCaptionIsFound)
{
    constexpr int32_t kKillAfter = 45;
    TempDir dir;
    const std::string avi = dir.File("killed.avi");
    const int32_t acknowledged = RecordAndKill(avi, GetParam(), kKillAfter);
    ASSERT_GE(acknowledged, kKillAfter);
    if (GetParam() != 0) {
        ASSERT_GE(avi_check::RiffFile(avi).Top().size(), 2u) << "killed within a later segment";
    }

    const std::vector<ShownCue> cues = CuesByCamcaptions(dir.path().string(), avi);
    ASSERT_GE(cues.size(), size_t(acknowledged));
    for (int32_t n = 0; n < acknowledged; ++n) {
        EXPECT_EQ(cues[n].startMs, n * 100) << n;
        EXPECT_EQ(cues[n].text, CaptionOf(n)) << n;
    }
    // The kill may fall while a frame or caption was being stored: ffprobe, walking the chunks,
    // reads it, the indexes do not list it yet. Every cue before the last acknowledged one ends
    // at an acknowledged caption, and there the two agree.
    const auto before = [&](std::vector<ShownCue> all) {
        all.resize(std::min(all.size(), size_t(acknowledged - 1)));
        return all;
    };
    EXPECT_TRUE(SameCues(before(cues), before(CuesByFfprobe(avi))));
}

// 0: the real segment size, killed in the first segment; 64 KiB: killed within an AVIX segment.
INSTANTIATE_TEST_SUITE_P(SegmentSizes, KilledRecordingTest, testing::Values(uint64_t(0), kSmallSegments));

namespace {

// A finished recording of several segments: 150 frames, a caption after each, two after some.
std::string RecordSegments(const TempDir& dir)
{
    const SegmentLimit limit(kSmallSegments);
    const std::string avi = dir.File("long.avi");
    std::vector<Step> steps;
    for (int n = 0; n < 150; ++n) {
        steps = steps + Frames(1) + std::vector<Step>{Caption(CaptionOf(n))};
        if (n % 7 == 3) steps.push_back(Caption(std::string("also\0", 5) + CaptionOf(n)));
    }
    RecordAsCamrelay(avi, steps);
    return avi;
}

void Poke32(const std::string& path, uint64_t at, uint32_t value)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(at));
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    f.write(bytes, 4);
}

// Data offsets of the parts an edit changes.
uint64_t DataOf(const avi_check::Chunk& c)
{
    return c.offset + 8;
}

const avi_check::Chunk& CaptionStreamList(const avi_check::RiffFile& f)
{
    return *f.Top().at(0).Find("hdrl")->All("LIST").at(1);
}

void EmptySuperIndexes(const std::string& avi)
{
    const avi_check::RiffFile f(avi);
    for (const avi_check::Chunk* list : f.Top().at(0).Find("hdrl")->All("LIST"))
        if (list->type == "strl") Poke32(avi, DataOf(*list->Find("indx")) + 4, 0);  // nEntriesInUse
}

struct IndexDamage {
    const char* name;
    void (*apply)(const std::string& avi);
};

const IndexDamage kDamages[] = {
    {"CaptionSuperIndexListsNothing",
     [](const std::string& avi) {
         Poke32(avi, DataOf(*CaptionStreamList(avi_check::RiffFile(avi)).Find("indx")) + 4, 0);
     }},
    {"SuperIndexClaimsMoreThanItHolds",
     [](const std::string& avi) {
         Poke32(avi, DataOf(*CaptionStreamList(avi_check::RiffFile(avi)).Find("indx")) + 4, 0xFFFFFFFFu);
     }},
    {"LastSegmentsCaptionIndexNotYetListed",  // killed while closing the last segment
     [](const std::string& avi) {
         const uint64_t inUse = DataOf(*CaptionStreamList(avi_check::RiffFile(avi)).Find("indx")) + 4;
         Poke32(avi, inUse, avi_check::RiffFile(avi).U32(inUse) - 1);
     }},
    {"StandardIndexPointsOutsideItsSegment",
     [](const std::string& avi) {
         const avi_check::RiffFile f(avi);
         const avi_check::Chunk* ix = f.Top().at(1).Find("movi")->Find("ix01");
         Poke32(avi, DataOf(*ix) + 24, 0xFFFFFF00u);  // first entry's dwOffset
     }},
    {"Idx1PointsOutsideAndNoSuperIndex",
     [](const std::string& avi) {
         EmptySuperIndexes(avi);
         const avi_check::RiffFile f(avi);
         Poke32(avi, DataOf(*f.Top().at(0).Find("idx1")) + 8, 0xFFFFFF00u);  // first dwChunkOffset
     }},
    {"NoIndexAtAll",
     [](const std::string& avi) {
         EmptySuperIndexes(avi);
         const avi_check::RiffFile f(avi);
         Poke32(avi, f.Top().at(0).Find("idx1")->offset, MakeFourCC('J', 'U', 'N', 'K'));
     }},
};

}  // namespace

TEST(SegmentedRecordingTest, CuesAgreeWithFfprobeAlsoWhenSealed)
{
    TempDir dir;
    const std::string avi = RecordSegments(dir);
    ASSERT_GE(avi_check::RiffFile(avi).Top().size(), 3u);
    const std::vector<ShownCue> expected = CuesByFfprobe(avi);
    ASSERT_GE(expected.size(), 150u);
    EXPECT_TRUE(SameCues(CuesByCamcaptions(dir.path().string(), avi), expected));
    ASSERT_EQ(avi_check::Run({SEALCHECK_BINARY, "--seal", avi}).exitCode, 0);
    EXPECT_TRUE(SameCues(CuesByCamcaptions(dir.path().string(), avi), expected));
}

class IndexDamageTest : public testing::TestWithParam<IndexDamage> {};

TEST_P(IndexDamageTest, ChunksAreWalkedWhereAnIndexCannotBeTrusted)
{
    TempDir dir;
    const std::string avi = RecordSegments(dir);
    const std::string before = RunCamcaptions({avi}).out;
    ASSERT_NE(before, "");
    GetParam().apply(avi);
    const auto after = RunCamcaptions({avi});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, before);
}

INSTANTIATE_TEST_SUITE_P(Damages, IndexDamageTest, testing::ValuesIn(kDamages),
                         [](const auto& test) { return std::string(test.param.name); });

namespace {

// A copy of `bytes` with a few size-like fields, bytes or the length changed at random.
std::string Mutated(const std::string& bytes, std::mt19937& random)
{
    std::string out = bytes;
    const uint32_t extremes[] = {0, 1, 4, 8, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu};
    const int changes = 1 + int(random() % 6);
    for (int i = 0; i < changes && out.size() > 8; ++i) {
        const size_t at = random() % (out.size() - 4);
        switch (random() % 3) {
        case 0:
            out[at] = char(random());
            break;
        case 1: {
            const uint32_t v = random() % 2 ? extremes[random() % 8] : uint32_t(random());
            for (int k = 0; k < 4; ++k) out[(at & ~size_t(3)) + k] = char(v >> (8 * k));
            break;
        }
        default:
            out.resize(random() % out.size());
        }
    }
    return out;
}

}  // namespace

TEST(HostileRecordingTest, DamagedFilesGiveCaptionsOrOneErrorLineNeverACrash)
{
    TempDir dir;
    const std::string seedPath = dir.File("seed.avi");
    {
        const SegmentLimit limit(4 * 1024);  // several segments, each with its indexes
        RecordSamples(seedPath, 30, {{0, std::string("a\0b\0", 4)}, {3, "c"}, {20, "late"}, {35, "after"}});
    }
    const std::vector<unsigned char> seed = testing_support::ReadAll(seedPath);
    std::mt19937 random(12);
    for (int n = 0; n < 150; ++n) {
        const std::string path = dir.File("damaged.avi");
        WriteText(path, Mutated(std::string(seed.begin(), seed.end()), random));
        const auto r = RunCamcaptions({n % 2 ? "--json" : "--srt", path});
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << "run " << n << ": exit " << r.exitCode << " " << r.err;
        if (r.exitCode == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "run " << n << ": " << r.err;
        }
    }
}

namespace {

// Five frames and a caption at position 4 as the file's last chunk; the writer then stops
// without finishing the file, as a killed one does.
std::string RecordStoppedAfterACaption(const TempDir& dir, const std::string& caption)
{
    const std::string path = dir.File("stopped.avi");
    const pid_t pid = fork();
    if (pid == 0) {
        vfw_test::OpenFile f;
        BITMAPINFOHEADER h = vfw_test::Bitmap(16, 8);
        DWORD four = 4;
        if (f.Open(path) != AVIERR_OK) _exit(2);
        PAVISTREAM video = f.Add(vfw_test::VideoInfo(16, 8));
        PAVISTREAM text = f.Add(vfw_test::TextInfo(16, 8));
        if (AVIStreamSetFormat(video, 0, &h, sizeof h) != AVIERR_OK ||
            AVIStreamSetFormat(text, 0, &four, sizeof four) != AVIERR_OK)
            _exit(3);
        std::vector<uint8_t> bits(h.biSizeImage, 0x40);
        for (int n = 0; n < 5; ++n)
            if (AVIStreamWrite(video, n, 1, bits.data(), LONG(bits.size()), AVIIF_KEYFRAME, nullptr, nullptr)) _exit(4);
        std::string bytes = caption;
        if (AVIStreamWrite(text, 4, 1, bytes.data(), LONG(bytes.size()), AVIIF_KEYFRAME, nullptr, nullptr)) _exit(5);
        _exit(0);  // no finishing: the file stays as the writer left it
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return path;
}

}  // namespace

TEST(StoppedRecordingTest, ACaptionSampleCutOffWhileGrowingKeepsItsWholeTexts)
{
    TempDir dir;
    const std::string caption("last!\0", 6);  // even, so no pad byte follows
    const std::string avi = RecordStoppedAfterACaption(dir, caption);
    const uint64_t end = testing_support::ReadAll(avi).size();
    // A second text added to the sample, and its chunk size raised, but the RIFF and movi
    // sizes not yet: the writer stopped in the middle of adding a caption to the position.
    {
        std::ofstream(avi, std::ios::binary | std::ios::app) << std::string("more!\0", 6);
    }
    Poke32(avi, end - caption.size() - 4, uint32_t(2 * caption.size()));
    const auto r = RunCamcaptions({avi});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\n00:00:00,400 --> 00:00:00,500\nlast!\n\n");
}
