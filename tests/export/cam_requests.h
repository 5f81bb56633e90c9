// What a controlling application writes into a camera's exchange file, and what it reads back:
// built field by field in little-endian order, as the controller does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vfw/vfw.h"
#include "platform/win32/little_endian.h"
#include "tests/support/temp_dir.h"

namespace cam_requests {

using Bytes = std::vector<unsigned char>;

inline Bytes OpenRequest(const std::string& path)
{
    return Bytes(path.begin(), path.end());
}

inline Bytes HeaderBytes(const BITMAPINFOHEADER& h)
{
    Bytes b(40);
    win32::PutLE32(&b[0], h.biSize);
    win32::PutLE32(&b[4], uint32_t(h.biWidth));
    win32::PutLE32(&b[8], uint32_t(h.biHeight));
    win32::PutLE16(&b[12], h.biPlanes);
    win32::PutLE16(&b[14], h.biBitCount);
    win32::PutLE32(&b[16], h.biCompression);
    win32::PutLE32(&b[20], h.biSizeImage);
    win32::PutLE32(&b[24], uint32_t(h.biXPelsPerMeter));
    win32::PutLE32(&b[28], uint32_t(h.biYPelsPerMeter));
    win32::PutLE32(&b[32], h.biClrUsed);
    win32::PutLE32(&b[36], h.biClrImportant);
    return b;
}

inline Bytes FrameRequest(const BITMAPINFOHEADER& h, const std::vector<uint8_t>& bits)
{
    Bytes b = HeaderBytes(h);
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

// N, then the N bytes; `length` overrides N (malformed requests).
inline Bytes TextRequest(const std::string& text, std::optional<int32_t> length = std::nullopt)
{
    Bytes b(4 + text.size());
    win32::PutLE32(b.data(), uint32_t(length.value_or(int32_t(text.size()))));
    std::copy(text.begin(), text.end(), b.begin() + 4);
    return b;
}

inline Bytes Le32(int32_t v)
{
    Bytes b(4);
    win32::PutLE32(b.data(), uint32_t(v));
    return b;
}

// The result a write request left: the file's 4 bytes as a signed value; nullopt when the file
// does not hold exactly 4 bytes.
inline std::optional<int32_t> ResultIn(const std::string& path)
{
    const Bytes b = testing_support::ReadAll(path);
    if (b.size() != 4) return std::nullopt;
    return int32_t(win32::GetLE32(b.data()));
}

}  // namespace cam_requests
