// The one reader of a trailer: the footer, or the whole trailer, at the end of an open file.
#pragma once

#include <array>
#include <cstdint>

#include "seal/engine/seal_trailer.h"

namespace seal {

struct TrailerAtEnd {
    int error = 0;           // errno of a failed read; the rest is then meaningless
    bool tooShort = false;   // the file is shorter than what was asked for
    SealFooter footer;       // zero where the file ended early
    bool hasRecord = false;  // whole trailer asked for and read
    SealRecord record;
    std::array<BYTE, kSealTrailerSize> bytes{};  // the trailer as read, when hasRecord
};

// The last 8 bytes of a file of `length` bytes, and with `withRecord` the 48 in front of them.
TrailerAtEnd ReadTrailerAtEnd(int fd, uint64_t length, bool withRecord);

}  // namespace seal
