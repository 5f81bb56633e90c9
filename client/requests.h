// The exchange files' contents, field by field: what a controller writes and what it reads back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace camrelay::detail {

// The open request: the path's bytes, nothing else (the file's end ends the path).
std::vector<uint8_t> OpenRequest(const std::string& aviPath);
// The bitmap header of a 320 x 240, 24-bit frame, then the image bytes.
std::vector<uint8_t> FrameRequest(const uint8_t* image, std::size_t size);
// N, then the N text bytes.
std::vector<uint8_t> CaptionRequest(const std::string& text);

// The bytes stored, when `content` is a result: exactly 4 bytes. An unanswered request is
// longer, except the empty caption's, whose 4 zero bytes read as "nothing stored" either way.
std::optional<int32_t> ReadResult(const std::vector<uint8_t>& content);

}  // namespace camrelay::detail
