/*
 * Lays out request bytes at the offsets of client.h, numbers little-endian, and decodes the reply.
 * The builders check nothing, so path length and image size must be settled before the call.
 */
#include "client/requests.h"

#include <algorithm>

#include "camrelay/client.h"
#include "platform/win32/little_endian.h"

namespace camrelay::detail {

std::vector<uint8_t> OpenRequest(const std::string& aviPath)
{
    return std::vector<uint8_t>(aviPath.begin(), aviPath.end());
}

std::vector<uint8_t> FrameRequest(const uint8_t* image, std::size_t size)
{
    namespace h = frame_header;
    std::vector<uint8_t> r(h::kSize + size, 0);  // the fields not set here stay 0
    win32::PutLE32(&r[h::kBiSize], uint32_t(h::kSize));
    win32::PutLE32(&r[h::kBiWidth], uint32_t(kFrameWidth));
    win32::PutLE32(&r[h::kBiHeight], uint32_t(kFrameHeight));
    win32::PutLE16(&r[h::kBiPlanes], 1);
    win32::PutLE16(&r[h::kBiBitCount], kFrameBitCount);
    win32::PutLE32(&r[h::kBiCompression], 0);
    win32::PutLE32(&r[h::kBiSizeImage], uint32_t(size));
    std::copy(image, image + size, r.begin() + std::ptrdiff_t(h::kSize));
    return r;
}

std::vector<uint8_t> CaptionRequest(const std::string& text)
{
    // "AB" gives 6 bytes: 02 00 00 00 41 42.
    std::vector<uint8_t> r(caption_request::kText + text.size());
    win32::PutLE32(&r[caption_request::kLength], uint32_t(text.size()));
    std::copy(text.begin(), text.end(), r.begin() + std::ptrdiff_t(caption_request::kText));
    return r;
}

std::optional<int32_t> ReadResult(const std::vector<uint8_t>& content)
{
    // Size alone tells a result from a request, so the content must come from a read allowing more
    // than 4 bytes: a longer request cut to 4 would pass as a result. Shorter content stops here,
    // before the 4-byte read.
    if (content.size() != write_result::kSize) return std::nullopt;
    return int32_t(win32::GetLE32(&content[write_result::kBytesStored]));
}

}  // namespace camrelay::detail
