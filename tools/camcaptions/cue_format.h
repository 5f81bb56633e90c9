// Cues as SubRip (SRT), WebVTT or JSON lines. Texts are written as UTF-8: bytes that are no
// valid UTF-8 become U+FFFD. In SRT and WebVTT each text is one line or more, none of which can
// end the cue or begin another (cue_lines.h); WebVTT escapes "&", "<" and ">". A JSON line holds
// the texts as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/camcaptions/cues.h"

namespace camcaptions {

enum class CaptionFormat { kSrt, kVtt, kJson };

// What comes before the first cue ("WEBVTT" and an empty line for WebVTT).
std::string FormatHeader(CaptionFormat format);
// Cue `number` (counted from 1) with its terminating empty line; a JSON line ends in "\n".
std::string FormatCue(CaptionFormat format, const Cue& cue, uint64_t number);

std::string SrtTime(uint64_t ms);   // "01:02:03,004"
std::string VttTime(uint64_t ms);   // "01:02:03.004"
std::string JsonSeconds(uint64_t ms);  // "3723.004"
std::string ValidUtf8(std::string_view text);
std::string JsonString(std::string_view text);  // quoted and escaped

}  // namespace camcaptions
