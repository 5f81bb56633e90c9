// The exchange files' contents, field by field: what a controller writes and what it reads back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camrelay/client.h"

namespace camrelay::detail {

// A request as written: its head (the bitmap header, or N) held here, then its body (the image,
// the text, the path) where the caller keeps it, so a frame is written without being copied.
struct Request {
    std::array<uint8_t, frame_header::kSize> head{};  // a frame's header is the largest head
    std::size_t headSize = 0;
    const uint8_t* body = nullptr;
    std::size_t bodySize = 0;

    std::size_t Size() const { return headSize + bodySize; }
};

// The open request: the path's bytes, nothing else (the file's end ends the path).
Request OpenRequest(const std::string& aviPath);
// The bitmap header of a 320 x 240, 24-bit frame, then the image bytes.
Request FrameRequest(const uint8_t* image, std::size_t size);
// N, then the N text bytes.
Request CaptionRequest(const std::string& text);

// The bytes stored, when `content` is a result: exactly 4 bytes. An unanswered request is
// longer, except the empty caption's, whose 4 zero bytes read as "nothing stored" either way.
std::optional<int32_t> ReadResult(const std::vector<uint8_t>& content);

}  // namespace camrelay::detail
