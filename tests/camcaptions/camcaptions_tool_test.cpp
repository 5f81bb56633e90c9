// camcaptions on recordings made by the project's writers: its cues agree with what ffprobe
// reads from the recording, players' readers (ffprobe, ffmpeg, jq) accept its output, and bad
// input ends with one clear line and a non-zero status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/camcaptions/caption_check.h"
#include "tests/camcaptions/recordings.h"
#include "tests/support/shared_station.h"
#include "tests/support/temp_dir.h"

using namespace camcaptions_test;
using testing_support::TempDir;

namespace {

// Captions before the first frame, between frames, several texts at one position, and one
// after the last frame: 20 frames, so the video ends at 2 s.
std::vector<Step> Session()
{
    // A caption takes the position of the frame written before it, or 0 when there is none: after
    // frames 0 to 4, "at four" lands at position 4. The explicit length 18 keeps the zero inside
    // the string, which parts two texts at one position.
    return std::vector<Step>{Caption("starting")} + Frames(5) + std::vector<Step>{Caption("at four")} + Frames(5) +
           std::vector<Step>{Caption(std::string("door open\0light on", 18))} + Frames(10) +
           std::vector<Step>{Caption("at nineteen")};
}

// At 100 ms a frame, position 9 starts at 900 ms. A cue lasts until the next one starts, and the
// last until the video ends, 20 x 100 = 2000 ms.
const std::vector<ShownCue> kSessionCues = {
    {0, 400, "starting"},
    {400, 900, "at four"},
    {900, 1900, "door open\nlight on"},
    {1900, 2000, "at nineteen"},
};

// The cues of kSessionCues again, in SRT form. A change to Session has to be carried into both,
// and into the JSON lines expected further down.
const char* const kSessionSrt =
    "1\n00:00:00,000 --> 00:00:00,400\nstarting\n\n"
    "2\n00:00:00,400 --> 00:00:00,900\nat four\n\n"
    "3\n00:00:00,900 --> 00:00:01,900\ndoor open\nlight on\n\n"
    "4\n00:00:01,900 --> 00:00:02,000\nat nineteen\n\n";

// GoogleTest builds a new fixture for each test, so each gets a TempDir of its own and the fixed
// file names used below do not collide.
class CamcaptionsTest : public testing::Test {
protected:
    // Puts captured output into a file and returns its path, because the subtitle probes take a
    // file rather than text.
    std::string Saved(const std::string& name, const std::string& text)
    {
        const std::string path = dir.File(name);
        WriteText(path, text);
        return path;
    }
    TempDir dir;
};

}  // namespace

// The output is compared with fixed text, and the fixed cues with ffprobe's packets. The second
// check keeps a wrong expectation from passing just because the tool shares the mistake.
TEST_F(CamcaptionsTest, AFinishedRecordingGivesOneCuePerCaptionSample)
{
    const std::string avi = dir.File("cam1.avi");
    RecordAsCamrelay(avi, Session());
    const auto r = RunCamcaptions({avi});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kSessionSrt);
    EXPECT_EQ(r.err, "");
    // ffprobe's own reading of the recording's caption packets gives the same cues.
    EXPECT_EQ(CuesFromPackets(ProbeCaptionPackets(avi), 2000), kSessionCues);
}

// One output format: the option that asks for it, the extension of the saved file (also the test's
// name suffix), and the codec name the probe must report.
struct FormatCase {
    const char* option;
    const char* extension;
    const char* codec;
};

// GoogleTest finds this by argument-dependent lookup and prints the option in failure messages
// instead of the struct's raw bytes. It has to stay in the namespace of FormatCase.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.option;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one CamcaptionsTest already has.
class SubtitleFormatTest : public CamcaptionsTest, public testing::WithParamInterface<FormatCase> {};

// Three checks of rising strictness: the file is recognised as the right format, it reads without
// complaints, and it yields the very cues that were recorded.
TEST_P(SubtitleFormatTest, PlayersReadersTakeTheOutput)
{
    const std::string avi = dir.File("cam1.avi");
    RecordAsCamrelay(avi, Session());
    const auto r = RunCamcaptions({GetParam().option, avi});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string subtitles = Saved(std::string("cam1.") + GetParam().extension, r.out);
    EXPECT_EQ(SubtitleCodec(subtitles), GetParam().codec);
    EXPECT_EQ(SubtitleProblems(subtitles), "");
    EXPECT_EQ(ProbeSubtitles(subtitles), kSessionCues);
}

INSTANTIATE_TEST_SUITE_P(Formats, SubtitleFormatTest,
                         testing::Values(FormatCase{"--srt", "srt", "subrip"}, FormatCase{"--vtt", "vtt", "webvtt"}),
                         [](const auto& test) { return std::string(test.param.extension); });

TEST_F(CamcaptionsTest, JsonLinesHoldOneObjectPerCue)
{
    const std::string avi = dir.File("cam1.avi");
    RecordAsCamrelay(avi, Session());
    const auto r = RunCamcaptions({"--json", avi});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Position is the caption's frame number, and the times are in seconds: position 19 gives 1.9.
    // The index counts cues from 1.
    const auto jq = avi_check::Run({"jq", "-c", "[.index, .position, .start, .end, .texts]"}, r.out);
    ASSERT_EQ(jq.exitCode, 0) << jq.err;
    EXPECT_EQ(jq.out,
              "[1,0,0,0.4,[\"starting\"]]\n"
              "[2,4,0.4,0.9,[\"at four\"]]\n"
              "[3,9,0.9,1.9,[\"door open\",\"light on\"]]\n"
              "[4,19,1.9,2,[\"at nineteen\"]]\n");
}

TEST_F(CamcaptionsTest, TextsOfOneSampleAreOneCueAndAnEmptyCaptionEndsTheOneBefore)
{
    const std::string avi = dir.File("samples.avi");
    // Video of 5 frames (0.5 s); a caption sample of two texts, an empty caption, and one
    // caption past the last frame, which is shown for one caption sample's time.
    RecordSamples(avi, 5,
                  {{1, std::string("first\0second\0", 14)}, {3, std::string("\0", 1)}, {7, std::string("late\0", 5)}});
    const auto r = RunCamcaptions({avi});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The sample at position 1 runs until the empty one at 3, so from 100 to 300 ms. The empty
    // sample gives no cue and takes no number, so "late" is cue 2. It starts at 700 ms, after the
    // video's end at 500, and gets 100 ms.
    EXPECT_EQ(r.out,
              "1\n00:00:00,100 --> 00:00:00,300\nfirst\nsecond\n\n"
              "2\n00:00:00,700 --> 00:00:00,800\nlate\n\n");
}

TEST_F(CamcaptionsTest, CaptionsWrittenBetweenTwoFramesKeepTheirOrderFromThatFrame)
{
    const std::string avi = dir.File("two.avi");
    RecordAsCamrelay(avi, Frames(3) + std::vector<Step>{Caption("one"), Caption("two")} + Frames(3));
    const auto r = RunCamcaptions({"--json", avi});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Whether both share sample 2 or follow each other, they start at frame 2's time in order.
    const auto jq = avi_check::Run({"jq", "-r", "-s", "(.[0].start|tostring), ([.[].texts[]]|join(\",\"))"}, r.out);
    // jq's -s gathers all cues into one array, so the same filter lists the texts in order whether
    // they came as one cue or two.
    EXPECT_EQ(jq.out, "0.2\none,two\n");
}

namespace {

// Caption texts that a naive SRT or WebVTT writer turns into cues of their own or cuts short.
std::string LongText()
{
    // Every word carries its own number, so a lost, repeated or swapped piece shows in the
    // comparison. At about 10,000 bytes the text needs at least three SRT lines, and single spaces
    // between words let the test undo the line breaks.
    std::string words;
    for (int n = 0; words.size() < 10000; ++n) words += "caf\xC3\xA9" + std::to_string(n) + " ";
    words.pop_back();
    return words;
}

// Looks like a WebVTT timing line.
const std::string kForgedTimes = "00:00:00.000 --> 09:59:59.000";
// A cue number, an SRT timing line and a text: a whole cue inside one caption.
const std::string kForgedCue = "7\n00:00:01,500 --> 00:00:01,800\nforged";
// An empty line ends a cue in both SRT and WebVTT, so written as it is, "two" would be lost or
// misread.
const std::string kBlankLine = "one\n\ntwo";

// Four captions a second apart, the last one long; 41 frames.
std::vector<Step> HostileTexts()
{
    // The first group has 11 frames because the first caption sits at frame 0: frames 0 to 10 put
    // the second caption at position 10, or 1 s. Groups of ten then give positions 20 and 30, and
    // the last frame is 40.
    return std::vector<Step>{Caption(kForgedTimes)} + Frames(11) + std::vector<Step>{Caption(kForgedCue)} +
           Frames(10) + std::vector<Step>{Caption(kBlankLine)} + Frames(10) + std::vector<Step>{Caption(LongText())} +
           Frames(10);
}

// Lengths of the runs of equal frames.
std::vector<int> Runs(const std::vector<std::string>& frames)
{
    // Frames a, a, b give {2, 1}, and no frames give an empty list. The first frame always opens a
    // run, so back() is never called on an empty vector. Neighbouring cues that look the same
    // would merge into one run.
    std::vector<int> runs;
    for (size_t i = 0; i < frames.size(); ++i)
        if (i == 0 || frames[i] != frames[i - 1]) runs.push_back(1);
        else ++runs.back();
    return runs;
}

std::string Replaced(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

}  // namespace

TEST_F(CamcaptionsTest, NoCaptionTextForgesACueOrEndsOneEarly)
{
    const std::string avi = dir.File("hostile.avi");
    RecordAsCamrelay(avi, HostileTexts());
    // Establishes that the recording itself holds four captions, so a different count below comes
    // from the subtitle output.
    ASSERT_EQ(CuesByFfprobe(avi).size(), 4u);
    // UTF-8 for a no-break space. A line holding it looks empty but does not end the cue.
    const std::string nbsp = "\xC2\xA0";
    std::map<std::string, std::vector<std::string>> rendered;
    for (const char* format : {"srt", "vtt"}) {
        SCOPED_TRACE(format);
        const auto r = RunCamcaptions({std::string("--") + format, avi});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string subtitles = Saved(std::string("hostile.") + format, r.out);
        EXPECT_EQ(SubtitleProblems(subtitles), "");
        const std::vector<ShownCue> cues = ProbeSubtitles(subtitles);
        ASSERT_EQ(cues.size(), 4u);
        const bool srt = format == std::string("srt");
        // SRT text gets a space inside the arrow, WebVTT text an escaped ">". The probe returns
        // the WebVTT text with the escape still in it, hence the entity in the expected strings.
        const std::string arrow = srt ? "-- >" : "--&gt;";
        EXPECT_EQ(cues[0], (ShownCue{0, 1000, "00:00:00.000 " + arrow + " 09:59:59.000"}));
        EXPECT_EQ(cues[1], (ShownCue{1000, 2000, "7\n00:00:01,500 " + arrow + " 00:00:01,800\nforged"}));
        EXPECT_EQ(cues[2], (ShownCue{2000, 3000, "one\n" + nbsp + "\ntwo"}));
        EXPECT_EQ(cues[3].startMs, 3000);
        EXPECT_EQ(cues[3].endMs, 4100);
        // SRT's readers take lines of 4,095 bytes; a longer one is broken at spaces.
        EXPECT_EQ(srt ? Replaced(cues[3].text, '\n', ' ') : cues[3].text, LongText());
        if (srt) {
            std::istringstream lines(cues[3].text);
            for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 4095u);
        }
        std::string problems;
        rendered[format] = RenderedFrames(subtitles, 41, problems);
        EXPECT_EQ(problems, "");
        // The first three cues last 1 s, ten frames each; the fourth runs from frame 30 to 40,
        // eleven frames. A forged cue or an early end would split a run or change its length.
        EXPECT_EQ(Runs(rendered[format]), (std::vector<int>{10, 10, 10, 11}));
    }
    // The blank line shows alike in both, as the empty line the caption holds.
    ASSERT_EQ(rendered["srt"].size(), 41u);
    ASSERT_EQ(rendered["vtt"].size(), 41u);
    // Frame 25 is at 2.5 s, in the middle of the third cue, the one with the blank line. The size
    // checks before it make the index valid.
    EXPECT_EQ(rendered["srt"][25], rendered["vtt"][25]);
}

TEST_F(CamcaptionsTest, ARecordingWithoutCaptionsGivesNoCues)
{
    const std::string avi = dir.File("quiet.avi");
    RecordAsCamrelay(avi, Frames(5));
    // Having no captions is a success, not an error. SRT and JSON lines are then empty, while
    // WebVTT still needs its header line to be a valid file.
    for (const auto& [option, expected] : std::vector<std::pair<std::string, std::string>>{
             {"--srt", ""}, {"--vtt", "WEBVTT\n\n"}, {"--json", ""}}) {
        const auto r = RunCamcaptions({option, avi});
        EXPECT_EQ(r.exitCode, 0) << option << ": " << r.err;
        EXPECT_EQ(r.out, expected) << option;
    }
}

TEST_F(CamcaptionsTest, ASealedRecordingReadsAsBeforeAndNeitherChanges)
{
    const std::string avi = dir.File("cam1.avi");
    RecordAsCamrelay(avi, Session());
    const auto seal = avi_check::Run({SEALCHECK_BINARY, "--seal", avi});
    ASSERT_EQ(seal.exitCode, 0) << seal.out << seal.err;
    // Bytes and modification time are taken after sealing, so a later difference can only come
    // from camcaptions. The file is then made read-only, which makes an attempt to open it for
    // writing fail for an ordinary user.
    const std::vector<unsigned char> sealed = testing_support::ReadAll(avi);
    const auto before = std::filesystem::last_write_time(avi);
    ::chmod(avi.c_str(), 0444);

    const auto r = RunCamcaptions({avi});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kSessionSrt);
    EXPECT_EQ(testing_support::ReadAll(avi), sealed);
    EXPECT_EQ(std::filesystem::last_write_time(avi), before);
    EXPECT_EQ(avi_check::Run({SEALCHECK_BINARY, avi}).exitCode, 0) << "the seal still verifies";
}

TEST_F(CamcaptionsTest, TheLargestCaptionIsShownWholeAndALargerSampleIsCutWithAWarning)
{
    const std::string whole = dir.File("whole.avi");
    // 1,048,576 letters and the closing zero make 1,048,577 bytes, exactly the limit named in the
    // warning below, so this one passes without a warning.
    RecordAsCamrelay(whole, Frames(1) + std::vector<Step>{Caption(std::string(1 << 20, 'x'))});  // stored with its zero
    const auto shown = RunCamcaptions({"--json", whole});
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.err, "");
    EXPECT_EQ(avi_check::Run({"jq", ".texts[0] | length"}, shown.out).out, "1048576\n");

    const std::string avi = dir.File("big.avi");
    // 1536 x 1024 = 1,572,864 bytes, with the closing zero as the last of them.
    std::string huge(1536 * 1024, 'x');
    huge.back() = '\0';
    RecordSamples(avi, 2, {{0, huge}});
    const auto r = RunCamcaptions({"--json", avi});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "camcaptions: " + avi +
                         ": the caption at position 0 holds 1572864 bytes; only the first 1048577 are shown\n");
    const auto jq = avi_check::Run({"jq", ".texts[0] | length"}, r.out);
    // The cut falls before the closing zero, so all 1,048,577 bytes kept are letters: one more
    // than in the largest whole caption.
    EXPECT_EQ(jq.out, "1048577\n");
}

TEST_F(CamcaptionsTest, AFailedOutputIsAnErrorToo)
{
    const std::string avi = dir.File("cam1.avi");
    RecordAsCamrelay(avi, Session());
    // Writing to /dev/full fails with "no space left". The shell is there for the redirection;
    // exec replaces it with the tool, so the exit status is the tool's own. Both paths go in as $0
    // and $1 and need no quoting inside the script.
    const auto r = avi_check::Run({"bash", "-c", "exec \"$0\" \"$1\" > /dev/full", CAMCAPTIONS_BINARY, avi});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "camcaptions: cannot write the captions: No space left on device\n");
}

namespace {

struct BadInput {
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // folder as their argument.
    const char* name;
    // Makes the input in `dir` and returns its path.
    std::string (*make)(const TempDir& dir);
    const char* problem;  // part of the one error line
};

std::string Written(const TempDir& dir, const std::string& bytes)
{
    const std::string path = dir.File("input.avi");
    WriteText(path, bytes);
    return path;
}

// The first `bytes` bytes of a finished recording.
std::string CutRecording(const TempDir& dir, size_t bytes)
{
    const std::string whole = dir.File("whole.avi");
    RecordAsCamrelay(whole, Session());
    const std::vector<unsigned char> all = testing_support::ReadAll(whole);
    // A size of 0 asks for half of the recording, which ends among its samples. Other values must
    // not exceed the file's length.
    const size_t keep = bytes ? bytes : all.size() / 2;
    return Written(dir, std::string(all.begin(), all.begin() + long(keep)));
}

// Inputs with zero bytes are built with an explicit length, or they would end at the first zero.
// In the 12-byte ones, the RIFF size 4 covers just the form type, so the file is well formed but
// holds no chunks.
const BadInput kBadInputs[] = {
    {"Missing", [](const TempDir& dir) { return dir.File("none.avi"); }, "cannot open: No such file or directory"},
    {"Folder", [](const TempDir& dir) { return dir.path().string(); }, "is a folder"},
    {"Fifo",
     [](const TempDir& dir) {
         // Opening a FIFO for reading normally waits for a writer, and none comes here: a tool
         // that did so before looking at the file type would hang.
         const std::string path = dir.File("fifo.avi");
         mkfifo(path.c_str(), 0600);
         return path;
     },
     "is not a regular file"},
    {"Device", [](const TempDir&) { return std::string("/dev/zero"); }, "is not a regular file"},
    {"LinkToADevice",
     [](const TempDir& dir) {
         const std::string path = dir.File("link.avi");
         // The link's target decides, not the link. /dev/zero never ends, so reading it to the end
         // would not finish.
         std::filesystem::create_symlink("/dev/zero", path);
         return path;
     },
     "is not a regular file"},
    {"Empty", [](const TempDir& dir) { return Written(dir, ""); }, "not an AVI file"},
    {"Text", [](const TempDir& dir) { return Written(dir, "1\n00:00:00,000 --> 00:00:01,000\nhello\n\n"); },
     "not an AVI file"},
    {"Wave", [](const TempDir& dir) { return Written(dir, std::string("RIFF\x04\0\0\0WAVE", 12)); }, "not an AVI file"},
    {"NoHeaderList", [](const TempDir& dir) { return Written(dir, std::string("RIFF\x04\0\0\0AVI ", 12)); },
     "no header list"},
    {"CutInItsHeader", [](const TempDir& dir) { return CutRecording(dir, 200); }, "truncated"},
    {"CutInItsSamples", [](const TempDir& dir) { return CutRecording(dir, 0); }, "truncated"},
};

}  // namespace

class BadInputTest : public CamcaptionsTest, public testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, EndsWithOneClearLineAndStatusOne)
{
    const std::string path = GetParam().make(dir);
    const auto r = RunCamcaptions({path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the start, so this checks the prefix: program name,
    // then the path as given.
    EXPECT_EQ(r.err.rfind("camcaptions: " + path + ": ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(GetParam().problem), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputTest, testing::ValuesIn(kBadInputs),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CamcaptionsUsageTest, UsageErrorsAreOneLineAndAPointerToHelp)
{
    // In order: no file, two files, an unknown option, two formats at once, and an empty file
    // name. Status 2 sets these apart from unreadable input, which gives 1.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"a.avi", "b.avi"}, {"--bogus", "a.avi"}, {"--vtt", "--json", "a.avi"}, {""}};
    for (const auto& args : cases) {
        const auto r = RunCamcaptions(args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "");
        const size_t firstLine = r.err.find('\n');
        ASSERT_NE(firstLine, std::string::npos) << r.err;
        EXPECT_EQ(r.err.rfind("camcaptions: ", 0), 0u) << r.err;
        // Everything after the first line must be exactly the pointer to help, so a second error
        // line would fail here.
        EXPECT_EQ(r.err.substr(firstLine + 1), "Try 'camcaptions --help'.\n") << r.err;
    }
    // Help that was asked for is a success and goes to standard output, unlike the usage errors
    // above.
    const auto help = RunCamcaptions({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("Usage: camcaptions", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("mpv --sub-file="), std::string::npos);
}

class CamcaptionsSharedFolderTest : public testing::TestWithParam<testing_support::Planter> {};

TEST_P(CamcaptionsSharedFolderTest, ARecordingBehindAFolderReplacedByAnotherUsersLinkIsNotRead)
{
    testing_support::SharedStation station;
    RecordAsCamrelay(station.Private("cam1.avi"), Session());
    // Reading by the direct path must work first; otherwise the refusal below could have another
    // cause than the replaced folder.
    ASSERT_EQ(RunCamcaptions({station.Private("cam1.avi")}).exitCode, 0);
    // A non-empty answer is the reason the link could not be set up here, and the test is then
    // skipped rather than failed.
    if (auto why = station.ReplaceDay1ByLink(GetParam()); !why.empty()) GTEST_SKIP() << why;
    const std::string through = station.Share("day1/cam1.avi");
    const auto r = RunCamcaptions({through});
    // The refusal looks like any other file that cannot be opened: status 1, no captions, and one
    // line naming the path as the user gave it.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "camcaptions: " + through + ": cannot open: Permission denied\n");
}

INSTANTIATE_TEST_SUITE_P(Planters, CamcaptionsSharedFolderTest,
                         testing::Values(testing_support::Planter::kChildAsOtherUser,
                                         testing_support::Planter::kLinkGivenToOtherUser));
