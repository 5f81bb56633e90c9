// Where a recording's captions are: the non-empty samples of its caption stream (type "txts",
// handler "DRAW") with their positions, and how far its video reaches.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/types.h"
#include "tools/camcaptions/avi_structure.h"
#include "tools/camcaptions/read_only_file.h"
#include "tools/camcaptions/stream_samples.h"

namespace camcaptions {

// A stream's clock: position p lies at p * scale / rate seconds.
struct TimeBase {
    DWORD scale = 1;
    DWORD rate = 1;
};

struct CaptionSamples {
    bool hasCaptionStream = false;
    TimeBase captionTime;
    std::vector<SampleData> captions;  // in position order
    bool hasVideo = false;
    TimeBase videoTime;
    uint64_t videoEnd = 0;  // position after the last frame
};

// Throws ReadError for a stream without a sample rate, or when the file cannot be read.
CaptionSamples FindCaptionSamples(ReadOnlyFile& file, const AviStructure& avi);

}  // namespace camcaptions
