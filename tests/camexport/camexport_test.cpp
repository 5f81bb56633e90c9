// camexport on recordings made by the project's writers: the copy holds the video packets as
// stored, at their times, and the captions as a subtitle track with camcaptions' cues, as
// ffmpeg, mkvmerge and GStreamer's playbin read them; the recording is never written, an
// existing file never replaced, and a failed or interrupted export leaves no copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <regex>
#include <sstream>

#include "tests/camcaptions/caption_check.h"
#include "tests/camcaptions/recordings.h"
#include "tests/support/program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmpfs.h"
#include "tests/vfw/avi_check.h"
#include "tests/vfw/vfw_fixtures.h"

using namespace camcaptions_test;
using avi_check::Run;
using avi_check::ToolResult;
using testing_support::TempDir;

namespace {

ToolResult RunCamexport(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{CAMEXPORT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

struct VideoPacket {
    long long ms = 0;
    std::string md5;
    bool operator==(const VideoPacket&) const = default;
};

std::ostream& operator<<(std::ostream& out, const VideoPacket& p)
{
    return out << p.ms << " " << p.md5;
}

// The video packets as ffmpeg reads them without decoding: time and checksum of the bytes.
std::vector<VideoPacket> VideoPackets(const std::string& path)
{
    const ToolResult r = Run({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f",
                              "framemd5", "-"});
    long long num = 1, den = 1;
    std::vector<VideoPacket> packets;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, std::regex("#tb 0: (\\d+)/(\\d+)"))) num = std::stoll(m[1]), den = std::stoll(m[2]);
        if (std::regex_match(line, m, std::regex("0, *-?\\d+, *(-?\\d+), *\\d+, *\\d+, *([0-9a-f]+)")))
            packets.push_back({std::stoll(m[1]) * 1000 * num / den, m[2]});
    }
    return packets;
}

// Buffers that reached playbin's sinks. With the subtitle pad linked to a sink of its own it
// plays in real time, even to sinks that do not wait for the clock.
struct Played {
    int frames = 0;
    std::vector<ShownCue> captions;  // times only
    bool reachedEnd = false;
    std::string errors;
};

long long ClockMs(const std::string& clock)
{
    std::smatch m;
    if (!std::regex_match(clock, m, std::regex("(\\d+):(\\d+):(\\d+)\\.(\\d{3})\\d*"))) return -1;
    return ((std::stoll(m[1]) * 60 + std::stoll(m[2])) * 60 + std::stoll(m[3])) * 1000 + std::stoll(m[4]);
}

Played PlayWithGstreamer(const std::string& path, bool captions)
{
    std::vector<std::string> argv{"gst-launch-1.0", "-v", "playbin",
                                  "uri=file://" + std::filesystem::absolute(path).string(),
                                  "video-sink=fakesink name=v sync=false silent=false"};
    if (captions) argv.push_back("text-sink=fakesink name=t sync=false silent=false");
    const ToolResult r = Run(argv);
    Played played;
    std::istringstream lines(r.out + r.err);
    const std::regex chain(".*GstFakeSink:(v|t): last-message = chain .*pts: ([0-9:.]+), duration: ([0-9:.]+|none),.*");
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_match(line, m, chain)) {
            if (m[1] == "v") ++played.frames;
            else played.captions.push_back({ClockMs(m[2]), ClockMs(m[2]) + ClockMs(m[3]), ""});
        }
        if (line.find("Got EOS from element \"playbin0\"") != std::string::npos) played.reachedEnd = true;
        if (line.find("ERROR") != std::string::npos || line.find("CRITICAL") != std::string::npos)
            played.errors += line + "\n";
    }
    return played;
}

std::vector<ShownCue> TimesOnly(std::vector<ShownCue> cues)
{
    for (ShownCue& c : cues) c.text.clear();
    return cues;
}

// A Camrelay session: captions before the first frame, two at one position, one after the last.
std::vector<Step> Session()
{
    return std::vector<Step>{Caption("starting")} + Frames(5) + std::vector<Step>{Caption("at four")} + Frames(5) +
           std::vector<Step>{Caption("door open"), Caption("light on")} + Frames(20) +
           std::vector<Step>{Caption("at twenty-nine")};
}

// What any player should find in the copy of `avi` at `mkv`; GStreamer's captions are looked at
// only when asked (it plays them in real time).
void ExpectFaithfulCopy(const TempDir& dir, const std::string& avi, const std::string& mkv, bool gstreamerCaptions)
{
    const std::vector<VideoPacket> stored = VideoPackets(avi);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(VideoPackets(mkv), stored);
    const std::vector<ShownCue> cues = CuesByCamcaptions(dir.path().string(), avi);
    ASSERT_FALSE(cues.empty());
    EXPECT_TRUE(SameCues(ProbeSubtitles(mkv, "s"), cues));
    const ToolResult tracks =
        Run({"jq", "-r", ".tracks[] | .type + \" \" + .properties.codec_id"}, Run({"mkvmerge", "-J", mkv}).out);
    EXPECT_EQ(tracks.out, "video V_MPEG4/ISO/ASP\nsubtitles S_TEXT/UTF8\n");
    // GStreamer plays a subtitle track against the clock, so a machine busy with other tests can
    // make one play show a frame or a cue off; the copy does not change between plays, and one
    // whole play out of three shows that it plays.
    const auto whole = [&](const Played& p) {
        return p.errors.empty() && p.reachedEnd && p.frames == int(stored.size()) &&
               (!gstreamerCaptions || SameCues(p.captions, TimesOnly(cues)));
    };
    Played played = PlayWithGstreamer(mkv, gstreamerCaptions);
    for (int again = 0; again < 2 && !whole(played); ++again) played = PlayWithGstreamer(mkv, gstreamerCaptions);
    EXPECT_EQ(played.errors, "");
    EXPECT_TRUE(played.reachedEnd);
    EXPECT_EQ(played.frames, int(stored.size()));
    if (gstreamerCaptions) {
        EXPECT_TRUE(SameCues(played.captions, TimesOnly(cues)));
    }
}

class CamexportTest : public testing::Test {
protected:
    TempDir dir;
};

}  // namespace

TEST_F(CamexportTest, TheCopyHoldsTheStoredVideoAndTheCaptionsForEveryPlayer)
{
    const std::string avi = dir.File("cam1.avi"), mkv = dir.File("cam1.mkv");
    RecordAsCamrelay(avi, Session());
    const std::vector<unsigned char> before = testing_support::ReadAll(avi);
    const ToolResult r = RunCamexport({avi, mkv});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, mkv + ": 30 frames, 4 captions\n");
    EXPECT_EQ(r.err, "");
    ExpectFaithfulCopy(dir, avi, mkv, true);
    EXPECT_EQ(testing_support::ReadAll(avi), before);
}

// A recording of three segments killed in its last, and a sealed one of three segments.
TEST_F(CamexportTest, LongKilledAndSealedRecordingsAreCopiedWhole)
{
    LongRecording recording;
    recording.width = 320;
    recording.height = 240;
    recording.compressed = true;
    recording.segmentLimit = 64 * 1024;
    recording.frames = 400;
    const std::string finished = dir.File("finished.avi");
    ASSERT_EQ(RecordLong(finished, recording).acknowledged, 400);
    ASSERT_EQ(avi_check::Run({SEALCHECK_BINARY, "--seal", finished}).exitCode, 0);
    recording.killAtBytes = 5 * 64 * 1024 / 2;
    const std::string killed = dir.File("killed.avi");
    const Recorded k = RecordLong(killed, recording);
    ASSERT_TRUE(k.killed);
    for (const std::string& avi : {finished, killed}) {
        SCOPED_TRACE(avi);
        ASSERT_GE(avi_check::RiffFile(avi).Top().size(), 3u);
        const std::string mkv = avi + ".mkv";
        const ToolResult r = RunCamexport({avi, mkv});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ExpectFaithfulCopy(dir, avi, mkv, false);
    }
}

TEST_F(CamexportTest, AnExistingNameIsNeverReplaced)
{
    const std::string avi = dir.File("cam1.avi");
    RecordAsCamrelay(avi, Session());
    const std::string other = dir.File("other.txt");
    WriteText(other, "keep me");
    struct Case {
        const char* name;
        void (*make)(const std::string& at, const std::string& other);
    };
    const Case cases[] = {
        {"file.mkv", [](const std::string& at, const std::string&) { WriteText(at, "keep me too"); }},
        {"link.mkv", [](const std::string& at, const std::string& o) { std::filesystem::create_symlink(o, at); }},
        {"dangling.mkv", [](const std::string& at, const std::string&) { std::filesystem::create_symlink("nowhere", at); }},
        {"folder.mkv", [](const std::string& at, const std::string&) { std::filesystem::create_directory(at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.File(c.name);
        c.make(out, other);
        const ToolResult r = RunCamexport({avi, out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "camexport: " + out + ": exists already; camexport never replaces a file\n");
    }
    const auto text = [](const std::string& path) {
        const std::vector<unsigned char> bytes = testing_support::ReadAll(path);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text(other), "keep me");
    EXPECT_EQ(text(dir.File("file.mkv")), "keep me too");
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder.mkv")));
}

TEST_F(CamexportTest, ARecordingThatCannotBeReadLeavesNoCopy)
{
    const std::string avi = dir.File("cam1.avi");
    RecordAsCamrelay(avi, Session());
    const std::vector<unsigned char> whole = testing_support::ReadAll(avi);
    const std::string notAvi = dir.File("notes.avi"), cut = dir.File("cut.avi"), textOnly = dir.File("text.avi");
    WriteText(notAvi, "just some text, no RIFF");
    testing_support::WriteAll(cut, std::vector<unsigned char>(whole.begin(), whole.begin() + long(whole.size() / 2)));
    {
        vfw_test::OpenFile f;  // captions without video
        ASSERT_EQ(f.Open(textOnly), AVIERR_OK);
        PAVISTREAM text = f.Add(vfw_test::TextInfo(16, 8));
        DWORD four = 4;
        ASSERT_EQ(AVIStreamSetFormat(text, 0, &four, sizeof four), AVIERR_OK);
        char caption[] = "alone";
        ASSERT_EQ(AVIStreamWrite(text, 0, 1, caption, sizeof caption, AVIIF_KEYFRAME, nullptr, nullptr), AVIERR_OK);
    }
    for (const std::string& bad : {dir.File("missing.avi"), notAvi, cut, textOnly, dir.path().string()}) {
        SCOPED_TRACE(bad);
        const std::string out = dir.File("out.mkv");
        const ToolResult r = RunCamexport({bad, out});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("camexport: " + bad + ": ", 0), 0u) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(CamexportTest, AFullDiskEndsTheExportAndRemovesTheCopy)
{
    const std::string avi = dir.File("cam1.avi");
    RecordAsCamrelay(avi, Session());
    const std::string small = dir.File("small");
    std::filesystem::create_directory(small);
    if (auto why = testing_support::MountTmpfs(small, 16 * 1024); !why.empty()) GTEST_SKIP() << why;
    const std::string out = small + "/cam1.mkv";
    const ToolResult r = RunCamexport({avi, out});
    const bool left = std::filesystem::exists(out);
    testing_support::UnmountTmpfs(small);
    EXPECT_FALSE(left);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("camexport: " + out + ": cannot write: No space left on device", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
}

// One signal's action in this process, and so in the programs it starts (posix_spawn keeps an
// ignored one ignored), for one scope.
class SignalAction {
public:
    SignalAction(int signal, void (*handler)(int)) : m_signal(signal)
    {
        struct sigaction action {};
        action.sa_handler = handler;
        sigaction(m_signal, &action, &m_was);
    }
    ~SignalAction() { sigaction(m_signal, &m_was, nullptr); }
    SignalAction(const SignalAction&) = delete;
    SignalAction& operator=(const SignalAction&) = delete;

private:
    int m_signal;
    struct sigaction m_was {};
};

// Some 14 MB of uncompressed video: some 50 writes of the copy.
std::string LargeRecording(const TempDir& dir)
{
    LongRecording recording;
    recording.width = 320;
    recording.height = 240;
    recording.frames = 60;
    const std::string avi = dir.File("large.avi");
    EXPECT_EQ(RecordLong(avi, recording).acknowledged, 60);
    return avi;
}

// camexport with each write slowed by strace, so that a signal comes mid-way; `signal` is sent
// once part of the copy is written. -D: the program is strace's parent, so the signal and its end
// are the program's own. The leak checker cannot run under a tracer.
void InterruptExport(testing_support::Program& exporting, const std::string& out, int signal)
{
    ASSERT_TRUE(exporting.Started());
    const auto written = [&] {
        struct stat st {};
        return ::stat(out.c_str(), &st) == 0 && st.st_size > 0;
    };
    while (exporting.Running() && !written()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(exporting.Running()) << "the export ended before it could be interrupted";
    ASSERT_EQ(kill(exporting.Pid(), signal), 0);
    ASSERT_TRUE(exporting.WaitForEnd(std::chrono::minutes(2)));
}

testing_support::Command SlowedExport(const std::string& avi, const std::string& out)
{
    return {{"strace", "-D", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64", "-e", "inject=pwrite64:delay_enter=50000",
             CAMEXPORT_BINARY, avi, out},
            "",
            std::nullopt,
            testing_support::StandardOutput::kCaptured,
            "",
            {{"ASAN_OPTIONS", "detect_leaks=0"}}};
}

class CamexportInterruptedTest : public CamexportTest {
protected:
    void SetUp() override
    {
        if (avi_check::Run({"strace", "-qq", "-o", "/dev/null", "true"}).exitCode != 0)
            GTEST_SKIP() << "strace cannot trace here";
    }
};

// Ctrl-C, SIGTERM or SIGHUP while the copy is being written: the copy is removed, the recording
// is as it was, the program ends by that signal (so a shell loop of exports stops), and a second
// try makes the copy.
TEST_F(CamexportInterruptedTest, AnInterruptedExportRemovesItsCopyAndEndsByTheSignal)
{
    const std::string avi = LargeRecording(dir);
    const std::vector<unsigned char> before = testing_support::ReadAll(avi);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        const std::string out = dir.File(std::string(sigabbrev_np(signal)) + ".mkv");
        const SignalAction defaultAction(signal, SIG_DFL);
        testing_support::Program exporting(SlowedExport(avi, out));
        InterruptExport(exporting, out, signal);
        EXPECT_EQ(exporting.Signal(), signal) << "exit status " << exporting.ExitCode() << ": " << exporting.Err();
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_EQ(exporting.Err(), "camexport: " + out + ": interrupted by SIG" + sigabbrev_np(signal) +
                                       "; the unfinished copy is removed\n");
        EXPECT_EQ(testing_support::ReadAll(avi), before);
        const ToolResult again = RunCamexport({avi, out});
        EXPECT_EQ(again.exitCode, 0) << again.err;
    }
}

// Started by nohup, a hangup is not an interruption: the export goes on to a whole copy.
TEST_F(CamexportInterruptedTest, AHangupIgnoredAtTheStartStaysIgnored)
{
    const std::string avi = LargeRecording(dir), out = dir.File("cam1.mkv");
    const SignalAction ignored(SIGHUP, SIG_IGN);
    testing_support::Program exporting(SlowedExport(avi, out));
    InterruptExport(exporting, out, SIGHUP);
    EXPECT_EQ(exporting.ExitCode(), 0) << exporting.Err();
    EXPECT_EQ(VideoPackets(out), VideoPackets(avi));
}

// Started with its standard descriptors closed, the copy must not take one of their numbers:
// the summary line would be written into it.
TEST_F(CamexportTest, ClosedStandardDescriptorsLeaveTheCopyClean)
{
    const std::string avi = dir.File("cam1.avi"), mkv = dir.File("cam1.mkv");
    RecordAsCamrelay(avi, Session());
    const ToolResult r =
        avi_check::Run({"bash", "-c", "exec 0<&- 1>&- 2>&-; exec \"$0\" \"$1\" \"$2\"", CAMEXPORT_BINARY, avi, mkv});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(VideoPackets(mkv), VideoPackets(avi));
    const std::vector<unsigned char> bytes = testing_support::ReadAll(mkv);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("frames,"), std::string::npos);
}

TEST(CamexportUsageTest, UsageErrorsAreOneLineAndAPointerToHelp)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"cam1.avi"}, {"cam1.avi", "cam1.mp4"}, {"--frobnicate", "cam1.avi", "cam1.mkv"},
             {"a.avi", "b.mkv", "c.mkv"}}) {
        const ToolResult r = RunCamexport(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_NE(r.err.find("Try 'camexport --help'."), std::string::npos);
    }
    const ToolResult help = RunCamexport({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: camexport FILE.avi OUT.mkv"), std::string::npos);
}
