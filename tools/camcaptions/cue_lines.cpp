#include "tools/camcaptions/cue_lines.h"

#include <string_view>

namespace camcaptions {
namespace {

constexpr const char* kNoBreakSpace = "\xC2\xA0";

// The lines of one text: split at CR LF, CR and LF; a break at the very end starts no line.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
        lines.emplace_back(text.substr(begin, end - begin));
        begin = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

bool Blank(const std::string& line)
{
    return line.find_first_not_of(" \t\v\f") == std::string::npos;
}

// "-->" becomes "-- >"; the space cannot make another one.
std::string WithoutArrows(std::string line)
{
    for (size_t at = line.find("-->"); at != std::string::npos; at = line.find("-->", at + 4)) line.insert(at + 2, 1, ' ');
    return line;
}

// Where a line longer than `most` bytes is broken: at its last space within them, else after
// the last whole character that fits. Returns the length of the first piece and whether a
// space is dropped after it.
std::pair<size_t, bool> BreakPoint(const std::string& line, size_t most)
{
    const size_t space = line.rfind(' ', most);
    if (space != std::string::npos && space > 0) return {space, true};
    size_t n = most;
    while (n > 0 && (uint8_t(line[n]) & 0xC0) == 0x80) --n;  // not inside a UTF-8 sequence
    return {n, false};
}

void AddBroken(std::string line, size_t most, std::vector<std::string>& out)
{
    bool broken = false;
    for (; line.size() > most; broken = true) {
        const auto [length, dropSpace] = BreakPoint(line, most);
        out.push_back(line.substr(0, length));
        line.erase(0, length + (dropSpace ? 1 : 0));
    }
    if (!broken || !line.empty()) out.push_back(std::move(line));  // a space at the break ended it
}

}  // namespace

std::vector<std::string> CueLines(const std::vector<std::string>& texts, CaptionFormat format)
{
    const bool srt = format == CaptionFormat::kSrt;
    std::vector<std::string> lines;
    for (const std::string& text : texts)
        for (std::string& line : SplitLines(text)) {
            line = ValidUtf8(line);
            if (srt)
                AddBroken(WithoutArrows(std::move(line)), kSrtLineBytes, lines);
            else
                lines.push_back(std::move(line));
        }
    for (std::string& line : lines)
        if (Blank(line)) line = kNoBreakSpace;
    return lines;
}

}  // namespace camcaptions
