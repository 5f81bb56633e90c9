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

// Lowers the writer's segment size for one scope, so recordings go on in AVIX segments.
class SegmentLimit {
public:
    explicit SegmentLimit(uint64_t bytes);
    ~SegmentLimit();
};

}  // namespace camcaptions_test
