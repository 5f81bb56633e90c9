/*
 * Renders cues as SRT, WebVTT or JSON lines. A caller writes FormatHeader once and then the result
 * of FormatCue for each cue, passing the running number itself, since nothing here keeps state.
 * SRT and WebVTT share one layout built from CueLines and differ in the number line, the fraction
 * mark and the escaping. JSON skips CueLines and keeps the cue's texts as separate strings,
 * repaired to valid UTF-8 and escaped.
 */
#include "tools/camcaptions/cue_format.h"

#include "tools/camcaptions/cue_lines.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace camcaptions {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at the start of `s`, or 0.
size_t ValidSequenceLength(std::string_view s)
{
    // char may be signed, and a byte such as 0xC3 would then be negative and fail the range checks
    // below.
    const auto b = [&](size_t i) { return uint8_t(s[i]); };
    const auto continuation = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    const uint8_t lead = b(0);
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (lead == 0xE0 && b(1) < 0xA0) return 0;  // overlong
        if (lead == 0xED && b(1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (lead == 0xF0 && b(1) < 0x90) return 0;  // overlong
        if (lead == 0xF4 && b(1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

// Hours are not wrapped and may outgrow two digits. 3723045 ms gives 01:02:03 and the fraction
// 045.
std::string ClockTime(uint64_t ms, char fractionMark)
{
    char text[48];
    std::snprintf(text, sizeof text, "%02" PRIu64 ":%02" PRIu64 ":%02" PRIu64 "%c%03" PRIu64, ms / 3600000,
                  ms / 60000 % 60, ms / 1000 % 60, fractionMark, ms % 1000);
    return text;
}

// One pass over the input, so the ampersands it writes are not escaped again. Escaping '>' also
// keeps a caption from containing the arrow that marks a timing line.
std::string VttEscaped(const std::string& line)
{
    std::string out;
    for (const char c : line) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string TimingLine(const Cue& cue, std::string (*clock)(uint64_t))
{
    return clock(cue.startMs) + " --> " + clock(cue.endMs) + "\n";
}

// JsonString escapes line breaks, so the object stays on one line whatever the texts hold.
std::string JsonLine(const Cue& cue, uint64_t number)
{
    std::string out = "{\"index\":" + std::to_string(number) + ",\"position\":" + std::to_string(cue.position) +
                      ",\"start\":" + JsonSeconds(cue.startMs) + ",\"end\":" + JsonSeconds(cue.endMs) +
                      ",\"texts\":[";
    for (size_t i = 0; i < cue.texts.size(); ++i) out += (i ? "," : "") + JsonString(cue.texts[i]);
    return out + "]}\n";
}

}  // namespace

std::string SrtTime(uint64_t ms)
{
    return ClockTime(ms, ',');
}

std::string VttTime(uint64_t ms)
{
    return ClockTime(ms, '.');
}

// Integer arithmetic keeps the decimal point independent of the locale: 1200 ms gives 1.200.
std::string JsonSeconds(uint64_t ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64, ms / 1000, ms % 1000);
    return text;
}

std::string ValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const size_t n = ValidSequenceLength(text);
        if (n == 0) {
            out += kReplacement;
            // Only one byte is dropped, so valid text right after a broken sequence survives: E2
            // 82 41 becomes two replacement characters and "A".
            text.remove_prefix(1);
        } else {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        }
    }
    return out;
}

std::string JsonString(std::string_view text)
{
    std::string out = "\"";
    // Going byte by byte is enough: in valid UTF-8 the bytes of a multi-byte character are all
    // 0x80 or above and match none of these cases.
    for (const char c : ValidUtf8(text)) {
        const uint8_t u = uint8_t(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20 || u == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(u));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string FormatHeader(CaptionFormat format)
{
    return format == CaptionFormat::kVtt ? "WEBVTT\n\n" : "";
}

std::string FormatCue(CaptionFormat format, const Cue& cue, uint64_t number)
{
    if (format == CaptionFormat::kJson) return JsonLine(cue, number);
    std::string out = format == CaptionFormat::kSrt ? std::to_string(number) + "\n" + TimingLine(cue, SrtTime)
                                                    : TimingLine(cue, VttTime);
    for (const std::string& line : CueLines(cue.texts, format)) out += (format == CaptionFormat::kVtt ? VttEscaped(line) : line) + "\n";
    // The blank line ends the cue in both formats.
    return out + "\n";
}

}  // namespace camcaptions
