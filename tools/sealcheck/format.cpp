/*
 * Turns paths, times and numbers into the text of output lines. TabLine escapes only what could
 * break or blur its line and passes other bytes through, while JsonString walks the text by UTF-8
 * sequences, as Utf8Length measures them, and replaces what does not fit. JsonObject sends keys
 * and values alike through JsonString.
 */
#include "tools/sealcheck/format.h"

#include <cstdio>
#include <ctime>

namespace sealcheck {
namespace {

// Length of the UTF-8 sequence at `s[i]`, or 0 when it is not a valid one.
size_t Utf8Length(const std::string& s, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    // The lead byte gives the length n and the first bits of the code point cp; each following
    // byte adds six. E2 82 AC starts at 2, becomes 0x82, then 0x20AC.
    size_t n;
    uint32_t cp;
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
    else return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string EscapeName(const std::string& name, bool* escaped)
{
    std::string out;
    out.reserve(name.size());
    bool changed = false;
    for (char c : name) {
        const char* with = nullptr;
        switch (c) {
        case '\n': with = "\\n"; break;
        case '\r': with = "\\r"; break;
        case '\t': with = "\\t"; break;
        case '\\': with = "\\\\"; break;
        default: break;
        }
        if (with) {
            out += with;
            changed = true;
        } else {
            out += c;
        }
    }
    if (escaped) *escaped = changed;
    return out;
}

std::string TabLine(const std::string& state, const std::string& path)
{
    bool escaped = false;
    const std::string name = EscapeName(path, &escaped);
    // A backslash in the path is itself escaped, so the mark in front tells a reader for certain
    // whether to undo escapes.
    return (escaped ? "\\" : "") + state + '\t' + name + '\n';
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8Length(text, i);
        if (n == 0) {
            // Only one byte is skipped, so reading resumes at the next: a text ending in E2 82
            // gets two replacements.
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (n > 1) {
            out.append(text, i, n);
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out += code;
        } else {
            out += char(c);
        }
        i += n;
    }
    return out + '"';
}

std::string IsoUtc(uint32_t seconds)
{
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    // gmtime_r fills our own tm, so threads calling this at once do not share a buffer.
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

std::string Hex8(uint32_t value)
{
    char text[9];
    std::snprintf(text, sizeof text, "%08x", unsigned(value));
    return text;
}

JsonObject& JsonObject::Add(const char* key, const std::string& value)
{
    // The text starts as "{", so more than one character means a field is already there and needs
    // a comma.
    if (m_text.size() > 1) m_text += ',';
    m_text += JsonString(key) + ':' + JsonString(value);
    return *this;
}

}  // namespace sealcheck
