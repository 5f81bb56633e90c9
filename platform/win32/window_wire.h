// The frames that travel between a window and its clients: fixed sizes, little-endian, written
// field by field. One frame is one packet of a sequenced-packet socket, so a short or long frame
// is seen as such.
//
// Request, client to window (24 bytes):
//   0  magic    'Q','W','M','F'
//   4  version  16 bits, 1
//   6  kind     16 bits: send 1, post 2, user-data word 3
//   8  serial   32 bits, chosen by the client and echoed in the reply
//  12  message  32 bits
//  16  wParam   32 bits
//  20  lParam   32 bits, signed
// Reply, window to client (16 bytes), to a send or a user-data request; a post has none:
//   0  magic, 4 version, 6 kind (send reply 0x81, user-data reply 0x83), 8 serial
//  12  value    32 bits: the handler's result (signed) or the user-data word
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/win32/types.h"

namespace win32::wire {

constexpr uint32_t kMagic = MakeFourCC('Q', 'W', 'M', 'F');
constexpr uint16_t kVersion = 1;
constexpr size_t kRequestSize = 24;
constexpr size_t kReplySize = 16;

enum class Kind : uint16_t {
    kSend = 1,
    kPost = 2,
    kGetUserData = 3,
    kSendReply = 0x81,
    kUserDataReply = 0x83,
};

struct Request {
    Kind kind = Kind::kSend;
    uint32_t serial = 0;
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

struct Reply {
    Kind kind = Kind::kSendReply;
    uint32_t serial = 0;
    uint32_t value = 0;
};

void EncodeRequest(const Request& request, uint8_t (&frame)[kRequestSize]);
// Nullopt for a malformed frame: wrong size, magic, version or kind.
std::optional<Request> DecodeRequest(const uint8_t* frame, size_t size);

void EncodeReply(const Reply& reply, uint8_t (&frame)[kReplySize]);
std::optional<Reply> DecodeReply(const uint8_t* frame, size_t size);

// The reply a request gets, if any.
std::optional<Kind> ReplyKindFor(Kind request);

}  // namespace win32::wire
