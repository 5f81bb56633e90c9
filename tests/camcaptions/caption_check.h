// Running camcaptions, and judging what it printed with ffprobe/ffmpeg and jq.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/vfw/avi_check.h"

namespace camcaptions_test {

avi_check::ToolResult RunCamcaptions(const std::vector<std::string>& args);

// One cue as a reader shows it: times in milliseconds, lines joined with "\n".
struct ShownCue {
    long long startMs = 0;
    long long endMs = 0;
    std::string text;
    bool operator==(const ShownCue&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ShownCue& cue);

// The cues of an SRT or WebVTT file as ffprobe reads them; of a file with more streams, those of
// its streams `select` picks (ffprobe's -select_streams, e.g. "s").
std::vector<ShownCue> ProbeSubtitles(const std::string& path, const std::string& select = {});
// ffprobe's name for the file's subtitle codec ("subrip", "webvtt").
std::string SubtitleCodec(const std::string& path);
// What ffmpeg complains about when it reads the whole subtitle file; empty when all is well.
std::string SubtitleProblems(const std::string& path);

// What ffmpeg's subtitles filter (libass) draws from a subtitle file over `frames` black frames
// at 10 a second: one hash per frame. Empty when the filter failed; `problems` gets what it said.
std::vector<std::string> RenderedFrames(const std::string& path, int frames, std::string& problems);

// The caption packets of a recording as ffprobe reads them: pts in the caption stream's
// time base, data with its zero bytes.
struct CaptionPacket {
    long long pts = 0;
    std::string data;
};
std::vector<CaptionPacket> ProbeCaptionPackets(const std::string& aviPath);

// The cues a recording's caption packets make: texts split at zero bytes, each cue ending at
// the next packet and the last at `videoEndMs` (one sample after its start when the video
// ended before); time base 1/10 s.
std::vector<ShownCue> CuesFromPackets(const std::vector<CaptionPacket>& packets, long long videoEndMs);

// The cues ffprobe's reading of a recording gives, its video ending after its last frame.
std::vector<ShownCue> CuesByFfprobe(const std::string& avi);
// camcaptions' cues for a recording as ffprobe reads them back from the SRT it printed, which
// ffmpeg must read without complaint; `scratch` is a folder for that SRT.
std::vector<ShownCue> CuesByCamcaptions(const std::string& scratch, const std::string& avi);
// Equal cue lists, or where they first differ.
testing::AssertionResult SameCues(const std::vector<ShownCue>& actual, const std::vector<ShownCue>& expected);

void WriteText(const std::string& path, const std::string& text);

}  // namespace camcaptions_test
