// Captions of one position share its sample. A writer killed at any of its file writes while
// it adds a caption leaves the captions acknowledged before readable at their positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <thread>
#include <map>
#include <sstream>

#include "tests/support/temp_dir.h"
#include "tests/vfw/avi_check.h"

using namespace avi_check;

namespace {

struct Acknowledged {
    int frames = 0;
    std::map<long long, std::vector<std::string>> captions;  // by position, in the order written
    bool done = false;
};

Acknowledged ParseAcks(const std::string& out)
{
    Acknowledged a;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line == "done") a.done = true;
        if (line.rfind("f ", 0) == 0) ++a.frames;
        if (line.rfind("c ", 0) == 0) {
            const size_t space = line.find(' ', 2);
            a.captions[std::stoll(line.substr(2, space - 2))].push_back(line.substr(space + 1));
        }
    }
    return a;
}

struct TextSample {
    long long pts = -1;
    std::vector<std::string> lines;  // each ended by its zero byte
    bool wellEnded = true;
};

struct Probed {
    size_t frames = 0;
    std::vector<TextSample> texts;
};

TextSample SplitLines(long long pts, const std::string& data)
{
    TextSample s;
    s.pts = pts;
    std::string line;
    for (char c : data) {
        if (c != '\0') {
            line += c;
            continue;
        }
        s.lines.push_back(line);
        line.clear();
    }
    s.wellEnded = line.empty();
    return s;
}

// All packets in one ffprobe run: stream 0 is the video, stream 1 the captions.
Probed Probe(const std::string& path)
{
    const ToolResult r = avi_check::Run(
        {"ffprobe", "-v", "error", "-show_entries", "packet=stream_index,pts,data", "-show_data", path});
    std::vector<int> streams;
    std::vector<long long> times;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("stream_index=", 0) == 0) streams.push_back(std::stoi(line.substr(13)));
        if (line.rfind("pts=", 0) == 0) times.push_back(line == "pts=N/A" ? -1 : std::stoll(line.substr(4)));
    }
    const std::vector<std::string> data = ParseTextPackets(r.out);
    Probed p;
    for (size_t i = 0; i < streams.size() && i < times.size() && i < data.size(); ++i) {
        if (streams[i] == 0) ++p.frames;
        if (streams[i] == 1) p.texts.push_back(SplitLines(times[i], data[i]));
    }
    return p;
}

void ExpectAcknowledgedCaptionsReadable(const Probed& probed, const Acknowledged& acks, const std::string& where)
{
    EXPECT_GE(probed.frames, size_t(acks.frames)) << where;
    for (const auto& [position, texts] : acks.captions) {
        const TextSample* found = nullptr;
        for (const TextSample& s : probed.texts)
            if (s.pts == position && !found) found = &s;
        ASSERT_TRUE(found) << where << ": no caption sample at " << position;
        EXPECT_TRUE(found->wellEnded) << where;
        ASSERT_GE(found->lines.size(), texts.size()) << where << " at " << position;
        EXPECT_EQ(std::vector<std::string>(found->lines.begin(), found->lines.begin() + long(texts.size())), texts)
            << where << " at " << position;
    }
}

// One run of the recorder killed just before the n-th call of one kind, and what was left.
struct KilledRun {
    std::string inject;
    Acknowledged acks;
    Probed probed;
};

KilledRun RunKilled(const std::string& dir, const std::string& call, int n)
{
    KilledRun run;
    const std::string path = dir + "/" + call + "-" + std::to_string(n) + ".avi";
    run.inject = "inject=" + call + ":signal=KILL:when=" + std::to_string(n);
    // The leak checker of a sanitizer build cannot run under ptrace: it is off in the traced recorder.
    const ToolResult r = avi_check::Run({"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-qq", "-o", "/dev/null",
                                         "-e", "trace=" + call, "-e", run.inject, CAPTION_RECORDER, path});
    run.acks = ParseAcks(r.out);
    if (!run.acks.done && (run.acks.frames > 0 || !run.acks.captions.empty())) run.probed = Probe(path);
    std::filesystem::remove(path);
    return run;
}

}  // namespace

TEST(CaptionKillTest, CaptionsOfOnePositionShareItsSample)
{
    testing_support::TempDir dir;
    const std::string path = dir.File("captions.avi");
    const ToolResult r = avi_check::Run({CAPTION_RECORDER, path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Acknowledged acks = ParseAcks(r.out);
    ASSERT_TRUE(acks.done);
    EXPECT_EQ(DecodeErrors(path), "");
    const Probed probed = Probe(path);
    EXPECT_EQ(probed.frames, size_t(acks.frames));
    std::vector<long long> times;
    for (const TextSample& s : probed.texts) times.push_back(s.pts);
    EXPECT_EQ(times, (std::vector<long long>{0, 1}));
    for (const TextSample& s : probed.texts) EXPECT_EQ(s.lines, acks.captions.at(s.pts)) << s.pts;
    // The old chunk of the captions written before the first frame is JUNK now.
    const RiffFile file(path);
    const Chunk* movi = file.Top().at(0).Find("movi");
    ASSERT_TRUE(movi);
    using namespace std::string_literals;
    const std::string oldSample = "early\0early two\0"s;
    size_t oldChunks = 0;
    for (const Chunk* junk : movi->All("JUNK")) {
        const std::vector<uint8_t> data = file.Data(*junk);
        oldChunks += std::string(data.begin(), data.end()) == oldSample;
    }
    EXPECT_EQ(oldChunks, 1u);
}

// Killed just before the n-th call of each kind that changes the file; the kill points of one
// batch run side by side.
TEST(CaptionKillTest, AKillWhileACaptionIsAddedKeepsTheEarlierOnes)
{
    if (avi_check::Run({"strace", "-qq", "-o", "/dev/null", "true"}).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace here";
    testing_support::TempDir dir;
    const int batch = int(std::max(4u, std::thread::hardware_concurrency()));
    int kills = 0;
    for (const std::string call : {"pwrite64", "pwritev", "ftruncate"}) {
        bool finished = false;
        for (int first = 1; !finished; first += batch) {
            ASSERT_LT(first, 1000) << "the recorder never finished";
            std::vector<std::future<KilledRun>> runs;
            for (int n = first; n < first + batch; ++n)
                runs.push_back(std::async(std::launch::async, RunKilled, dir.path().string(), call, n));
            for (auto& pending : runs) {
                const KilledRun run = pending.get();
                if (run.acks.done) {
                    finished = true;  // the later kill points of this batch are past the last call too
                    continue;
                }
                if (finished) continue;
                ++kills;
                if (run.acks.frames == 0 && run.acks.captions.empty()) continue;
                ExpectAcknowledgedCaptionsReadable(run.probed, run.acks, run.inject);
            }
        }
    }
    std::printf("killed the recorder at %d calls\n", kills);
    EXPECT_GT(kills, 30);
}
