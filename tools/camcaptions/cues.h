// Captions as cues: one per caption sample, from its position's time to the next sample's (the
// last to the end of the video). A sample holds the texts of its position, each ending in a
// zero byte, in the order they were written; every text is one line of the cue.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/camcaptions/caption_samples.h"
#include "tools/camcaptions/read_only_file.h"

namespace camcaptions {

// Bytes read of one caption sample: the largest caption Camrelay takes (1 MiB) and its zero
// byte. A larger sample (several such captions at one position, or a damaged or foreign file)
// is cut there.
constexpr uint32_t kMaxCaptionBytes = (1u << 20) + 1;

struct Cue {
    uint64_t position = 0;
    uint64_t startMs = 0;
    uint64_t endMs = 0;
    std::vector<std::string> texts;  // non-empty texts in stored order
    uint32_t storedBytes = 0;        // the sample's size
    bool cut = false;                // storedBytes > kMaxCaptionBytes: later texts are missing
};

// Milliseconds from the start to `position`, rounded to the nearest.
uint64_t PositionMs(uint64_t position, TimeBase time);

// The non-empty texts of a sample, split at its zero bytes (a last text may lack its zero).
std::vector<std::string> SplitTexts(std::string_view sample);

// Reads the cues one by one. A sample whose texts are all empty makes no cue but still ends the
// cue before it.
class CueReader {
public:
    CueReader(ReadOnlyFile& file, const CaptionSamples& samples) : m_file(file), m_samples(samples) {}
    // The next cue with text; false after the last.
    bool Next(Cue& cue);

private:
    uint64_t EndMs(size_t sample) const;

    ReadOnlyFile& m_file;
    const CaptionSamples& m_samples;
    size_t m_next = 0;
};

}  // namespace camcaptions
