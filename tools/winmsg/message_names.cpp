#include "tools/winmsg/message_names.h"

#include <camrelay/client.h>

#include <algorithm>
#include <cctype>

#include "platform/win32/window_messages.h"

namespace winmsg {
namespace {

struct NamedMessage {
    const char* name;
    UINT number;
};

// The export window's camera messages are fixed numbers, so they are known here by name too
// (from the protocol's one header, the client library's).
constexpr NamedMessage kNames[] = {
    {"WM_NULL", WM_NULL},       {"WM_CREATE", WM_CREATE},   {"WM_DESTROY", WM_DESTROY},
    {"WM_SIZE", WM_SIZE},       {"WM_PAINT", WM_PAINT},     {"WM_CLOSE", WM_CLOSE},
    {"WM_QUIT", WM_QUIT},       {"WM_SETICON", WM_SETICON}, {"WM_KEYDOWN", WM_KEYDOWN},
    {"WM_KEYUP", WM_KEYUP},     {"WM_CHAR", WM_CHAR},       {"WM_COMMAND", WM_COMMAND},
    {"WM_TIMER", WM_TIMER},     {"WM_USER", WM_USER},
    {"WM_CAM_OPEN", camrelay::WM_CAM_OPEN},
    {"WM_CAM_WRITE", camrelay::WM_CAM_WRITE},
    {"WM_CAM_CLOSE", camrelay::WM_CAM_CLOSE},
};

constexpr int64_t kLowest = INT32_MIN;
constexpr int64_t kHighest = UINT32_MAX;

std::optional<int64_t> ParseInteger(const std::string& text)
{
    size_t at = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++at;
    int base = 10;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    if (at >= text.size()) return std::nullopt;
    int64_t value = 0;
    for (; at < text.size(); ++at) {
        const unsigned char c = text[at];
        int digit;
        if (std::isdigit(c)) digit = c - '0';
        else if (base == 16 && std::isxdigit(c)) digit = std::tolower(c) - 'a' + 10;
        else return std::nullopt;
        value = value * base + digit;
        if (value > kHighest + 1) return std::nullopt;  // stops long inputs before they overflow
    }
    return negative ? -value : value;
}

std::optional<UINT> NamedNumber(const std::string& name)
{
    for (const auto& entry : kNames) {
        const std::string known = entry.name;
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(),
                       [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); }))
            return entry.number;
    }
    return std::nullopt;
}

}  // namespace

std::optional<UINT> ParseMessage(const std::string& text)
{
    const size_t plus = text.find('+');
    const std::string head = text.substr(0, plus);
    std::optional<int64_t> value;
    if (auto named = NamedNumber(head)) {
        value = *named;
        if (plus != std::string::npos) {
            const auto offset = ParseInteger(text.substr(plus + 1));
            if (!offset || *offset < 0) return std::nullopt;
            *value += *offset;
        }
    } else {
        value = ParseInteger(text);
    }
    if (!value || *value < 0 || *value > kHighest) return std::nullopt;
    return UINT(*value);
}

std::optional<uint32_t> ParseParameter(const std::string& text)
{
    const auto value = ParseInteger(text);
    if (!value || *value < kLowest || *value > kHighest) return std::nullopt;
    return uint32_t(*value);
}

std::string KnownMessageNames()
{
    constexpr size_t kLineWidth = 76;
    std::string names, line;
    for (const auto& entry : kNames) {
        const std::string item = std::string(entry.name) + " (" + std::to_string(entry.number) + ")";
        if (!line.empty() && line.size() + item.size() + 2 > kLineWidth) {
            names += line + ",\n";
            line.clear();
        }
        line += (line.empty() ? "" : ", ") + item;
    }
    return names + line;
}

}  // namespace winmsg
