/*
 * Pins the byte layout of requests and replies and what the decoders refuse. The two layout tests
 * encode a known struct, compare the whole frame with literal bytes, then decode the same frame
 * again. The last test starts from a request that decodes and damages one byte at a time.
 */
#include "platform/win32/window_wire.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace win32::wire;

// The request layout byte by byte: magic "QWMF", version 1, kind, serial, message, wParam, lParam.
TEST(WindowWire, RequestIsLaidOutFieldByFieldLittleEndian)
{
    uint8_t frame[kRequestSize];
    // The serial has four different bytes and lParam is negative, so a swapped byte order or a
    // lost sign shows up in the comparison.
    EncodeRequest(Request{Kind::kSend, 0x01020304, 1202, 31, -2}, frame);
    const std::vector<uint8_t> expected = {
        'Q', 'W', 'M', 'F', 1, 0, 1, 0,           // magic, version, kind
        0x04, 0x03, 0x02, 0x01,                   // serial
        0xB2, 0x04, 0, 0,                         // message 1202
        31, 0, 0, 0,                              // wParam
        0xFE, 0xFF, 0xFF, 0xFF,                   // lParam -2
    };
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + kRequestSize), expected);

    const auto back = DecodeRequest(frame, sizeof frame);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lParam, -2);
    EXPECT_EQ(back->message, 1202u);
}

TEST(WindowWire, ReplyIsLaidOutFieldByFieldLittleEndian)
{
    uint8_t frame[kReplySize];
    EncodeReply(Reply{Kind::kUserDataReply, 7, 0x424D4154}, frame);
    // The value's low byte 0x54 goes first, so 0x424D4154 reads as T, A, M, B in the frame.
    const std::vector<uint8_t> expected = {'Q', 'W', 'M', 'F', 1, 0, 0x83, 0, 7, 0, 0, 0, 'T', 'A', 'M', 'B'};
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + kReplySize), expected);
    const auto back = DecodeReply(frame, sizeof frame);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, 0x424D4154u);
}

TEST(WindowWire, RequestsOtherThanWellFormedOnesAreRefused)
{
    uint8_t good[kRequestSize];
    EncodeRequest(Request{Kind::kPost, 1, 16, 0, 0}, good);
    ASSERT_TRUE(DecodeRequest(good, sizeof good));

    struct Damage {
        const char* what;
        size_t at;
        uint8_t value;
    };
    // Each row changes one byte of a fresh copy, so a refusal can only come from that byte.
    for (const Damage& d : {Damage{"magic", 0, 'X'}, Damage{"version", 4, 2}, Damage{"version high byte", 5, 1},
                            Damage{"kind 0", 6, 0}, Damage{"kind 4", 6, 4}, Damage{"reply kind", 6, 0x81}}) {
        uint8_t bad[kRequestSize];
        std::copy(good, good + kRequestSize, bad);
        bad[d.at] = d.value;
        EXPECT_FALSE(DecodeRequest(bad, sizeof bad)) << d.what;
    }
    EXPECT_FALSE(DecodeRequest(good, kRequestSize - 1));
    EXPECT_FALSE(DecodeRequest(good, 0));
    // A request is longer than a reply (24 bytes against 16), so this reads inside the buffer.
    EXPECT_FALSE(DecodeReply(good, kReplySize)) << "a request is no reply";
}

}  // namespace
