/*
 * Turns requests and replies into fixed-size little-endian frames and back. Both encoders write
 * the shared header through PutHeader and then add their own fields. Both decoders check size,
 * magic, version and kind before they read anything else, so a refused frame gives nullopt and
 * never a half-filled value. No state is kept here; the serial is only carried through.
 */
#include "platform/win32/window_wire.h"

#include "platform/win32/little_endian.h"

namespace win32::wire {
namespace {

// Header fields shared by both frames.
constexpr size_t kMagicAt = 0;
constexpr size_t kVersionAt = 4;
constexpr size_t kKindAt = 6;
constexpr size_t kSerialAt = 8;
// Request fields.
constexpr size_t kMessageAt = 12;
constexpr size_t kWParamAt = 16;
constexpr size_t kLParamAt = 20;
// Reply fields.
constexpr size_t kValueAt = 12;

void PutHeader(uint8_t* frame, Kind kind, uint32_t serial)
{
    PutLE32(frame + kMagicAt, kMagic);
    PutLE16(frame + kVersionAt, kVersion);
    PutLE16(frame + kKindAt, uint16_t(kind));
    PutLE32(frame + kSerialAt, serial);
}

bool HeaderValid(const uint8_t* frame)
{
    return GetLE32(frame + kMagicAt) == kMagic && GetLE16(frame + kVersionAt) == kVersion;
}

// Requests and replies have separate kind sets, so a reply frame cannot decode as a request even
// if its size were right.
bool IsRequestKind(uint16_t kind)
{
    return kind == uint16_t(Kind::kSend) || kind == uint16_t(Kind::kPost) || kind == uint16_t(Kind::kGetUserData);
}

bool IsReplyKind(uint16_t kind)
{
    return kind == uint16_t(Kind::kSendReply) || kind == uint16_t(Kind::kUserDataReply);
}

}  // namespace

void EncodeRequest(const Request& request, uint8_t (&frame)[kRequestSize])
{
    PutHeader(frame, request.kind, request.serial);
    PutLE32(frame + kMessageAt, request.message);
    PutLE32(frame + kWParamAt, request.wParam);
    PutLE32(frame + kLParamAt, uint32_t(request.lParam));
}

std::optional<Request> DecodeRequest(const uint8_t* frame, size_t size)
{
    // The size test must come first: HeaderValid reads bytes 0 to 5 and has no bound of its own.
    if (size != kRequestSize || !HeaderValid(frame)) return std::nullopt;
    const uint16_t kind = GetLE16(frame + kKindAt);
    if (!IsRequestKind(kind)) return std::nullopt;
    Request request;
    request.kind = Kind(kind);
    request.serial = GetLE32(frame + kSerialAt);
    request.message = GetLE32(frame + kMessageAt);
    request.wParam = GetLE32(frame + kWParamAt);
    // Undoes the cast in EncodeRequest: -1 travels as 0xFFFFFFFF and comes back as -1.
    request.lParam = int32_t(GetLE32(frame + kLParamAt));
    return request;
}

void EncodeReply(const Reply& reply, uint8_t (&frame)[kReplySize])
{
    PutHeader(frame, reply.kind, reply.serial);
    PutLE32(frame + kValueAt, reply.value);
}

std::optional<Reply> DecodeReply(const uint8_t* frame, size_t size)
{
    if (size != kReplySize || !HeaderValid(frame)) return std::nullopt;
    const uint16_t kind = GetLE16(frame + kKindAt);
    if (!IsReplyKind(kind)) return std::nullopt;
    Reply reply;
    reply.kind = Kind(kind);
    reply.serial = GetLE32(frame + kSerialAt);
    reply.value = GetLE32(frame + kValueAt);
    return reply;
}

// A post falls to the default and gets nullopt, as does a reply kind passed in by mistake.
std::optional<Kind> ReplyKindFor(Kind request)
{
    switch (request) {
    case Kind::kSend:
        return Kind::kSendReply;
    case Kind::kGetUserData:
        return Kind::kUserDataReply;
    default:
        return std::nullopt;
    }
}

}  // namespace win32::wire
