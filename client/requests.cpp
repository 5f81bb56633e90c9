/*
 * Builds each request as a head stored inline plus a pointer to the caller's bytes, which must
 * outlive the Request, and recognises a result by its size.
 */
#include "client/requests.h"

#include "platform/win32/little_endian.h"

namespace camrelay::detail {
namespace {

const uint8_t* BytesOf(const std::string& text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

}  // namespace

Request OpenRequest(const std::string& aviPath)
{
    // headSize stays 0, so the path starts at the file's first byte.
    Request r;
    r.body = BytesOf(aviPath);
    r.bodySize = aviPath.size();
    return r;
}

Request FrameRequest(const uint8_t* image, std::size_t size)
{
    namespace h = frame_header;
    Request r;  // the fields not set here stay 0
    uint8_t* head = r.head.data();
    win32::PutLE32(head + h::kBiSize, uint32_t(h::kSize));
    win32::PutLE32(head + h::kBiWidth, uint32_t(kFrameWidth));
    win32::PutLE32(head + h::kBiHeight, uint32_t(kFrameHeight));
    win32::PutLE16(head + h::kBiPlanes, 1);
    win32::PutLE16(head + h::kBiBitCount, kFrameBitCount);
    win32::PutLE32(head + h::kBiCompression, 0);
    win32::PutLE32(head + h::kBiSizeImage, uint32_t(size));
    r.headSize = h::kSize;
    r.body = image;
    r.bodySize = size;
    return r;
}

Request CaptionRequest(const std::string& text)
{
    Request r;
    // For "abc" the head is 03 00 00 00 and Size() gives 7.
    win32::PutLE32(r.head.data() + caption_request::kLength, uint32_t(text.size()));
    r.headSize = caption_request::kText;
    r.body = BytesOf(text);
    r.bodySize = text.size();
    return r;
}

std::optional<int32_t> ReadResult(const std::vector<uint8_t>& content)
{
    // An unanswered frame request holds 40 + 230400 = 230440 bytes and is refused; the check also
    // keeps the read below in bounds.
    if (content.size() != write_result::kSize) return std::nullopt;
    return int32_t(win32::GetLE32(&content[write_result::kBytesStored]));
}

}  // namespace camrelay::detail
