// Recordings for the caption tool's tests, made by the project's own writers: the export
// service's camera writer (captions where Camrelay puts them) and the AVI library's calls
// (caption samples of chosen bytes at chosen positions).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vfw/vfw.h"

namespace camcaptions_test {

// One request to the camera writer: a frame, or a caption (which may hold zero bytes).
struct Step {
    bool frame = true;
    std::string text;
};
std::vector<Step> Frames(int count);
Step Caption(const std::string& text);
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b);

// Records the steps with AAviCvrtInst, as Camrelay does, and finishes the file.
void RecordAsCamrelay(const std::string& path, const std::vector<Step>& steps);

// Small uncompressed frames and caption samples holding exactly these bytes at these positions.
struct SampleAt {
    LONG position;
    std::string bytes;
};
void RecordSamples(const std::string& path, int frames, const std::vector<SampleAt>& captions);

// A long recording written in a child process: raw frames of width x height, and after every
// `captionEvery`th frame its captions. The child reports each frame once it and its captions
// are stored; it finishes the file after `frames` frames, unless it is killed (SIGKILL) before,
// once the file holds `killAtBytes` after a frame (0: never).
struct LongRecording {
    int width = 16;
    int height = 8;
    bool compressed = false;  // frames of a moving scene through the IV50 compressor, as Camrelay's
    int captionEvery = 3;
    uint64_t segmentLimit = 0;  // 0: the writer's own
    int frames = 0;
    uint64_t killAtBytes = 0;
};
// The texts written after frame n: "block K" for the Kth captioned frame, and a second text at
// every fifth of them.
std::vector<std::string> CaptionsAfterFrame(int n, int captionEvery);
struct Recorded {
    int acknowledged = -1;  // frames; -1 when the child failed
    bool killed = false;
};
Recorded RecordLong(const std::string& path, const LongRecording& recording);

// Lowers the writer's segment size for one scope, so recordings go on in AVIX segments.
class SegmentLimit {
public:
    explicit SegmentLimit(uint64_t bytes);
    ~SegmentLimit();
};

}  // namespace camcaptions_test
