/*
 * Runs ffprobe, ffmpeg and camcaptions and turns what they print into values a test can compare. A
 * recording's cues are worked out along two paths: CuesByFfprobe computes them from the raw
 * caption packets, while CuesByCamcaptions runs the tool, saves its SRT in the scratch folder and
 * has ffprobe read that back. SameCues compares such lists. Numbers and texts are taken from
 * ffprobe's output separately and paired by their order in it.
 */
#include "tests/camcaptions/caption_check.h"

#include <fstream>
#include <ostream>
#include <sstream>

namespace camcaptions_test {

using avi_check::Run;

avi_check::ToolResult RunCamcaptions(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{CAMCAPTIONS_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

std::ostream& operator<<(std::ostream& out, const ShownCue& cue)
{
    return out << "[" << cue.startMs << ".." << cue.endMs << " \"" << cue.text << "\"]";
}

namespace {

// Values of `key=` lines of ffprobe's default output, in order.
std::vector<long long> Field(const std::string& output, const std::string& key)
{
    // The key must start the line and be followed by `=`: for "duration", `duration=1500` gives
    // 1500 and `duration_time=1.5` is passed over. std::stoll throws on a value that is no number.
    std::vector<long long> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + "=", 0) == 0) values.push_back(std::stoll(line.substr(key.size() + 1)));
    return values;
}

}  // namespace

std::vector<ShownCue> ProbeSubtitles(const std::string& path, const std::string& select)
{
    std::vector<std::string> argv{"ffprobe", "-v", "error"};
    if (!select.empty()) argv.insert(argv.end(), {"-select_streams", select});
    // pts and duration are used as milliseconds without conversion, which fits SRT, WebVTT and
    // Matroska as ffprobe reads them.
    argv.insert(argv.end(), {"-show_entries", "packet=pts,duration,data", "-show_data", "-of", "default", path});
    const std::string out = Run(argv).out;
    const std::vector<long long> pts = Field(out, "pts"), durations = Field(out, "duration");
    const std::vector<std::string> texts = avi_check::ParseTextPackets(out);
    std::vector<ShownCue> cues;
    for (size_t i = 0; i < pts.size() && i < durations.size() && i < texts.size(); ++i)
        cues.push_back({pts[i], pts[i] + durations[i], texts[i]});
    return cues;
}

std::string SubtitleCodec(const std::string& path)
{
    std::string name =
        Run({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", path}).out;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    return name;
}

std::string SubtitleProblems(const std::string& path)
{
    // A stream copy to the null muxer reads the packets without decoding them. The exit code is
    // added so that a failure that printed nothing still gives a non-empty result.
    const auto r = Run({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0", "-c", "copy", "-f", "null", "-"});
    return r.err + (r.exitCode == 0 ? "" : "exit code " + std::to_string(r.exitCode));
}

std::vector<std::string> RenderedFrames(const std::string& path, int frames, std::string& problems)
{
    // 25 frames become d=2.500000, which at r=10 is 25 frames again. `path` goes into the filter
    // string as it stands, so it must hold no character of filter syntax, such as ':' or ','.
    const auto r = Run({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                        "color=c=black:s=320x240:r=10:d=" + std::to_string(frames / 10.0), "-vf",
                        "subtitles=filename=" + path, "-f", "framemd5", "-"});
    problems = r.err + (r.exitCode == 0 ? "" : "exit code " + std::to_string(r.exitCode));
    std::vector<std::string> hashes;
    // Lines starting with '#' are framemd5's header. In the others the hash is the last field, and
    // +2 steps over the comma and space before it.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') hashes.push_back(line.substr(line.rfind(',') + 2));
    return r.exitCode == 0 ? hashes : std::vector<std::string>{};
}

std::vector<CaptionPacket> ProbeCaptionPackets(const std::string& aviPath)
{
    const std::string out = Run({"ffprobe", "-v", "error", "-select_streams", "s", "-show_entries",
                                 "packet=pts,data", "-show_data", "-of", "default", aviPath})
                                .out;
    const std::vector<long long> pts = Field(out, "pts");
    const std::vector<std::string> data = avi_check::ParseTextPackets(out);
    std::vector<CaptionPacket> packets;
    for (size_t i = 0; i < pts.size() && i < data.size(); ++i) packets.push_back({pts[i], data[i]});
    return packets;
}

// Packets {5, "one\0two\0"} and {9, "\0"} give a single cue, 500..900 with "one\ntwo". The second
// packet holds no text and makes no cue, but it is not empty and so still ends the first.
std::vector<ShownCue> CuesFromPackets(const std::vector<CaptionPacket>& packets, long long videoEndMs)
{
    std::vector<CaptionPacket> stored;  // empty samples only fill time
    for (const CaptionPacket& p : packets)
        if (!p.data.empty()) stored.push_back(p);
    std::vector<ShownCue> cues;
    for (size_t i = 0; i < stored.size(); ++i) {
        std::string text;
        std::istringstream parts(stored[i].data);
        for (std::string part; std::getline(parts, part, '\0');)
            if (!part.empty()) text += (text.empty() ? "" : "\n") + part;
        // One tick is 100 ms. With the video ending at 3000, a last cue starting at 2900 becomes
        // 2900..3000, and one starting at 3000 becomes 3000..3100.
        const long long start = stored[i].pts * 100;
        // The last cue ends with the video, or one sample later when the video ended before.
        const long long end = i + 1 < stored.size() ? stored[i + 1].pts * 100
                              : videoEndMs > start ? videoEndMs
                                                   : start + 100;
        if (!text.empty()) cues.push_back({start, end, text});
    }
    return cues;
}

std::vector<ShownCue> CuesByFfprobe(const std::string& avi)
{
    // Each video packet counts as 100 ms, so the recording must have 10 frames a second: 30
    // packets end the video at 3000.
    const long long frames = (long long)avi_check::ProbePackets(avi, "v").size();
    return CuesFromPackets(ProbeCaptionPackets(avi), frames * 100);
}

std::vector<ShownCue> CuesByCamcaptions(const std::string& scratch, const std::string& avi)
{
    const auto r = RunCamcaptions({avi});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string srt = scratch + "/out.srt";
    WriteText(srt, r.out);
    EXPECT_EQ(SubtitleProblems(srt), "");
    return ProbeSubtitles(srt);
}

testing::AssertionResult SameCues(const std::vector<ShownCue>& actual, const std::vector<ShownCue>& expected)
{
    for (size_t i = 0; i < actual.size() && i < expected.size(); ++i)
        if (!(actual[i] == expected[i]))
            return testing::AssertionFailure() << "cue " << i << ": " << actual[i] << ", expected " << expected[i];
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << actual.size() << " cues, expected " << expected.size();
    return testing::AssertionSuccess();
}

void WriteText(const std::string& path, const std::string& text)
{
    // Binary mode keeps the bytes as given. The temporary stream closes the file at the end of
    // this statement, so a program started next finds it complete.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace camcaptions_test
