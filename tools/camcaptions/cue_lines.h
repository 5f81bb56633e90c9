// The lines a cue's texts are printed as in SRT and WebVTT. Caption texts are data: no printed
// line may end the cue or begin another, whatever a text holds.
// - A line break (CR LF, CR or LF) starts a new line; one at the very end of a text only ends
//   its last line.
// - A line that is empty or holds only white space (space, tab, VT, FF), which would end the cue,
//   is printed as one no-break space (U+00A0).
// - In SRT, which has no escapes, "-->" (what readers find a cue's times by) is printed as
//   "-- >"; WebVTT's "&gt;" keeps it out already.
// - In SRT a line longer than kSrtLineBytes is broken at its last space within them (the space
//   gives way to the break), else between two characters: ffmpeg's reader, and so the players
//   on it, would break it wherever the bytes run out, also inside a character.
// Lines are valid UTF-8 (see ValidUtf8); WebVTT's escapes are the caller's.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/camcaptions/cue_format.h"

namespace camcaptions {

constexpr size_t kSrtLineBytes = 4095;

// `format` is kSrt or kVtt.
std::vector<std::string> CueLines(const std::vector<std::string>& texts, CaptionFormat format);

}  // namespace camcaptions
