// How sealcheck writes a file's outcome: the tab line with escaped names, JSON texts, times.
#pragma once

#include <cstdint>
#include <string>

namespace sealcheck {

// The name with line feed, carriage return, tab and backslash as \n, \r, \t and \\; `escaped`
// tells whether anything changed.
std::string EscapeName(const std::string& name, bool* escaped = nullptr);

// "STATE<tab>path" and a line feed; a leading backslash when the path had to be escaped, as GNU
// checksum tools mark such lines.
std::string TabLine(const std::string& state, const std::string& path);

// A JSON string literal. Bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

// Seconds since 1970 as ISO 8601 UTC: 2026-12-18T09:30:00Z.
std::string IsoUtc(uint32_t seconds);

// Eight lower-case hex digits.
std::string Hex8(uint32_t value);

// Builds one JSON object on one line from fields in order.
class JsonObject {
public:
    JsonObject& Add(const char* key, const std::string& value);
    std::string Line() const { return m_text + "}\n"; }

private:
    std::string m_text = "{";
};

}  // namespace sealcheck
